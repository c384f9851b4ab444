// Flat scanners over raw 8-bit response text: they find a quoted key anywhere
// in the text (first occurrence, at any depth, even inside a string value)
// and take the value after it, without building a tree or checking the rest
// of the document. Neither UTF-8 nor escapes are decoded beyond what each
// scanner says.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace miren {

// Longest quoted value FindStringField takes, in bytes.
inline constexpr size_t kMaxStringFieldLength = 39;

// A quoted value of at most 39 bytes (a backslash is an ordinary byte), or
// null (`isNull` set, `value` emptied). False for a missing key, a missing
// colon, an unterminated or longer string and any other kind of value.
bool FindStringField(std::string_view text, std::string_view key, std::string* value, bool* isNull);

// A quoted value with each backslash dropped and the byte after it kept (an
// unterminated string runs to the end), or the raw text up to the next ',' or
// '}' (not trimmed). False for a missing key or colon, nothing after the
// colon, or a raw value that is exactly null; `value` may be overwritten
// even then.
bool FindRawField(std::string_view text, std::string_view key, std::string* value);

// The complete text of every object in the array that follows the key, in
// document order; braces inside strings do not count. Elements that are not
// objects give nothing; a truncated array gives the objects completed.
std::vector<std::string> SplitObjectArray(std::string_view text, std::string_view key);

}  // namespace miren
