// Writing every byte to a descriptor, as the file calls of this system do.
#pragma once

#include <cstddef>
#include <string_view>

namespace miren::platform {

// Retries interrupted and short writes; false on any other failure (errno
// says why).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace miren::platform
