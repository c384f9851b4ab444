#include <cerrno>
#include <cstring>

#include "platform/system_error.h"

namespace miren::platform {

std::string LastSystemErrorText() { return SystemErrorText(static_cast<unsigned long>(errno)); }

std::string SystemErrorText(unsigned long code) {
  char buffer[256];
  // The GNU form returns the text, which need not be in the buffer.
  return strerror_r(static_cast<int>(code), buffer, sizeof buffer);
}

}  // namespace miren::platform
