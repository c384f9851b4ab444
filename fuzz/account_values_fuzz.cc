// Account-file values over arbitrary bytes: a found value lies inside the
// text right after its key, and a replacement changes that value alone.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "ui/options/account_files.h"
#include "ui/options/option_slots.h"

namespace {

using miren::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view key = miren::kAccountKeys[data[0] % miren::kAccountKeys.size()].key;
  const std::int32_t value = static_cast<std::int8_t>(data[1]);
  const std::string original(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::int64_t position = miren::FindAccountValue(original, key);
  if (position < 0) {
    std::string text = original;
    Check(!miren::ReplaceAccountValue(&text, key, value));
    Check(text == original);
    return 0;
  }
  const size_t start = static_cast<size_t>(position);
  Check(start >= key.size() + 2 && start <= original.size());
  std::string pattern("\n");
  pattern.append(key).append("\t");
  Check(original.compare(start - pattern.size(), pattern.size(), pattern) == 0);
  miren::AccountValueIsSet(original, position);

  std::string text = original;
  const bool replaced = miren::ReplaceAccountValue(&text, key, value);
  size_t oldEnd = original.find_first_of("\r\n", start);
  if (oldEnd == std::string::npos) oldEnd = original.size();
  const std::string written = std::to_string(value);
  Check(replaced == (original.substr(start, oldEnd - start) != written));
  Check(text.compare(0, start, original, 0, start) == 0);
  Check(text.compare(start, written.size(), written) == 0);
  Check(text.substr(start + written.size()) == original.substr(oldEnd));
  Check(miren::FindAccountValue(text, key) == position);
  return 0;
}
