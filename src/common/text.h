// Small text helpers shared by every subsystem. Narrow strings are UTF-8 on
// this target; case folding is ASCII only, which never touches the bytes of a
// multi-byte character.
#pragma once

#include <string>
#include <string_view>

namespace miren {

std::string LowerAscii(std::string_view text);

bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);
bool StartsWithIgnoreCaseAscii(std::string_view text, std::string_view prefix);

// White space as the C library's isspace sees it in the "C" locale.
bool IsSpaceAscii(char c);

// Trims white space (or, with `characters`, any of those characters) at both ends.
std::string_view TrimSpace(std::string_view text);
std::string_view TrimCharacters(std::string_view text, std::string_view characters);

}  // namespace miren
