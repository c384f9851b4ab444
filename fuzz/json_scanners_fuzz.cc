// The three flat scanners over arbitrary bytes: no crash, no read outside the
// text, and results that stay within what each scanner promises.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "services/json_scanners.h"

namespace {

using miren::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::string_view key : {"now", "nextAt", "presence_count", "name", "members", "game", ""}) {
    std::string value;
    bool isNull = false;
    if (miren::FindStringField(text, key, &value, &isNull)) {
      Check(value.size() <= miren::kMaxStringFieldLength);
      Check(!isNull || value.empty());
      Check(text.find(value) != std::string_view::npos);
    }
    if (miren::FindRawField(text, key, &value)) Check(value.size() <= text.size());
    for (const std::string& object : miren::SplitObjectArray(text, key)) {
      Check(object.size() >= 2 && object.front() == '{' && object.back() == '}');
      Check(text.find(object) != std::string_view::npos);
    }
  }
  return 0;
}
