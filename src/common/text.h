// Small text helpers shared by every subsystem. Narrow strings are UTF-8 on
// this target; case folding is ASCII only, which never touches the bytes of a
// multi-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace miren {

char LowerAsciiChar(char c);
std::string LowerAscii(std::string_view text);

bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);
bool StartsWithIgnoreCaseAscii(std::string_view text, std::string_view prefix);
bool EndsWithIgnoreCaseAscii(std::string_view text, std::string_view suffix);

// White space as the C library's isspace sees it in the "C" locale.
bool IsSpaceAscii(char c);
bool IsBlankOrTab(char c);

// A number as the C library's atol reads it: white space, an optional sign,
// decimal digits up to the first other byte; no digits give 0. Values beyond
// 32 bits saturate instead of overflowing.
std::int32_t ParseLeadingInt32(std::string_view text);

// Trims white space (or, with `characters`, any of those characters) at both ends.
std::string_view TrimSpace(std::string_view text);
std::string_view TrimCharacters(std::string_view text, std::string_view characters);

// Bytes as lower-case hexadecimal text, two characters a byte (digests).
std::string LowerHex(const unsigned char* bytes, std::size_t size);
// The value of one lower-case hexadecimal digit, or -1 for any other byte.
int LowerHexDigitValue(char c);

}  // namespace miren
