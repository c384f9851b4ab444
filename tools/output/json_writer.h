// One JSON document written as it is built, for the toolkit's --json output.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace miren::tools {

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the next member of the open object.
  JsonWriter& Key(std::string_view key);

  // Text that is not UTF-8 (a name in another code page) keeps every valid
  // character; each ill-formed sequence becomes U+FFFD, so the document
  // stays valid.
  JsonWriter& String(std::string_view text);
  JsonWriter& Number(std::int64_t value);
  JsonWriter& Unsigned(std::uint64_t value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  // Ends the document with a line break.
  void Finish();

 private:
  void BeforeValue();

  std::ostream& out_;
  std::vector<bool> hasItems_;  // one per open object or array
  bool afterKey_ = false;
};

// `text` as a JSON string literal, quotes included.
std::string JsonQuoted(std::string_view text);

}  // namespace miren::tools
