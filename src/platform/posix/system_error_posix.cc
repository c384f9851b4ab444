#include <cerrno>
#include <cstring>

#include "platform/system_error.h"

namespace miren::platform {

std::string LastSystemErrorText() {
  const int code = errno;
  char buffer[256];
  // The GNU form returns the text, which need not be in the buffer.
  return strerror_r(code, buffer, sizeof buffer);
}

}  // namespace miren::platform
