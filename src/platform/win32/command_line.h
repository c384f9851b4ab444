// Command lines of the programs the launcher starts. Windows hands a program
// one text, which its C runtime splits back into arguments.
#pragma once

#include <string>

namespace miren::platform {

// The argument quoted so that the C runtime's split gives it back unchanged,
// whatever blanks, quotes or backslashes it holds.
std::wstring QuoteArgument(const std::wstring& argument);

}  // namespace miren::platform
