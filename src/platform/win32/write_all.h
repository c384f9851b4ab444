// Writing every byte to a file handle, as the file calls of this system do.
// Written without the system's headers: a handle is a pointer.
#pragma once

#include <string_view>

namespace miren::platform {

// Writes in pieces of at most 1 GiB; false when a write fails or puts
// nothing (GetLastError says why).
bool WriteAll(void* file, std::string_view bytes);

}  // namespace miren::platform
