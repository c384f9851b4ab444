// The tree reader for the notice feed: strict syntax, decoded escapes, UTF-8
// text turned into UTF-16. Its rules differ from a general JSON parser on
// purpose (escapes, scalars, nesting limit), so the feed reads the same way
// on every target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace miren {

enum class JsonKind : std::int32_t {
  kNone = 0,    // created, not parsed yet
  kString = 1,  // text holds the decoded value
  kArray = 2,
  kObject = 3,
  kScalar = 4,  // a number, true, false, null or any other bare word; no text kept
};

struct JsonMember;

struct JsonValue {
  JsonKind kind = JsonKind::kNone;
  std::u16string text;              // String only
  std::vector<JsonValue> items;     // Array only
  std::vector<JsonMember> members;  // Object only, in document order, duplicates kept
};

struct JsonMember {
  std::string key;  // decoded like a string, then the low 8 bits of each unit
  JsonValue value;
};

// Deepest nesting accepted, the root counting as level 1.
inline constexpr int kJsonMaxDepth = 16;

// Parses the whole input (a UTF-8 byte-order mark is skipped; nothing but
// white space may follow the root). On false `root` holds a partial tree the
// caller must not use.
bool ParseJsonDocument(std::string_view bytes, JsonValue* root);

// The value of the first member whose key equals `key` byte for byte; null
// when there is none or `value` is not an Object.
const JsonValue* FindMember(const JsonValue& value, std::string_view key);

}  // namespace miren
