#include "ui/render/initial.h"

#include <algorithm>

namespace miren {

std::string UpperInitial(std::string_view name) {
  if (name.empty()) return {};
  const auto lead = static_cast<unsigned char>(name[0]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  std::string initial(name.substr(0, std::min(length, name.size())));
  if (initial.size() == 1 && initial[0] >= 'a' && initial[0] <= 'z') {
    initial[0] = static_cast<char>(initial[0] - 'a' + 'A');
  }
  return initial;
}

}  // namespace miren
