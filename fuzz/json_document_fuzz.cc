// ParseJsonDocument over arbitrary bytes: no crash, and every accepted tree
// keeps the invariants its readers rely on.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "services/json_reader.h"

namespace {

using miren::fuzz::Check;

void CheckValue(const miren::JsonValue& value, int depth) {
  Check(depth <= miren::kJsonMaxDepth);
  Check(value.kind != miren::JsonKind::kNone);
  if (value.kind != miren::JsonKind::kString) Check(value.text.empty());
  if (value.kind != miren::JsonKind::kArray) Check(value.items.empty());
  if (value.kind != miren::JsonKind::kObject) Check(value.members.empty());
  // The UTF-16 conversion never leaves a lone surrogate behind.
  for (size_t i = 0; i < value.text.size(); ++i) {
    const char16_t unit = value.text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      Check(i + 1 < value.text.size() && value.text[i + 1] >= 0xDC00 &&
            value.text[i + 1] <= 0xDFFF);
      ++i;
    } else {
      Check(unit < 0xDC00 || unit > 0xDFFF);
    }
  }
  for (const miren::JsonValue& item : value.items) CheckValue(item, depth + 1);
  for (const miren::JsonMember& member : value.members) CheckValue(member.value, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  miren::JsonValue root;
  if (miren::ParseJsonDocument(std::string_view(reinterpret_cast<const char*>(data), size),
                               &root)) {
    CheckValue(root, 1);
  }
  return 0;
}
