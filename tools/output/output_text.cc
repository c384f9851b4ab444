#include "tools/output/output_text.h"

#include "common/printable.h"
#include "platform/system_error.h"

namespace miren::tools {

std::string Printable(std::string_view text) { return miren::Printable(text); }

std::string CannotRead(std::string_view path) {
  return "cannot read " + std::string(path) + ": " + platform::LastSystemErrorText();
}

std::string CannotWrite(std::string_view path) {
  return "cannot write " + std::string(path) + ": " + platform::LastSystemErrorText();
}

std::string CannotReadFolder(std::string_view path) {
  return "cannot read the folder " + std::string(path) + ": " + platform::LastSystemErrorText();
}

std::string CountOf(std::uint64_t count, std::string_view singular, std::string_view plural) {
  std::string text = std::to_string(count) + " ";
  if (count == 1) return text.append(singular);
  return plural.empty() ? text.append(singular).append("s") : text.append(plural);
}

}  // namespace miren::tools
