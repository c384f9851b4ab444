// Conversions between the narrow texts of the system (UTF-8 on this target)
// and the wide texts drawn on screen (UTF-16).
#pragma once

#include <string>
#include <string_view>

namespace miren {

// Ill-formed input never fails: every ill-formed sequence becomes one U+FFFD.
// A sequence whose structure is complete but whose value is not a scalar
// value (an overlong form, a surrogate, above U+10FFFF) counts as one
// sequence, so the three-byte form of a lone surrogate gives one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// Lone surrogate units become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Appends the UTF-8 form of one code point; values beyond U+10FFFF append nothing.
void AppendUtf8(char32_t c, std::string* out);
std::string Utf8FromCodePoint(char32_t c);

}  // namespace miren
