// The first character of a name, for the sidebar monogram and the members'
// avatar placeholders.
#pragma once

#include <string>
#include <string_view>

namespace miren {

// The first UTF-8 character (the whole text when it is cut short), with an
// ASCII letter upper-cased; empty for an empty text.
std::string UpperInitial(std::string_view name);

}  // namespace miren
