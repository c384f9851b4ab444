/*
 * Keeps a read-only descriptor open for the object's lifetime; the rename flag has no effect here.
 */
#include <fcntl.h>
#include <unistd.h>

#include "tests/support/held_file.h"

namespace miren::testing {

HeldFile::HeldFile(const std::string& path, bool) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) handle_ = fd;
}

HeldFile::~HeldFile() {
  if (held()) close(static_cast<int>(handle_));
}

}  // namespace miren::testing
