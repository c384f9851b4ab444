#include <unistd.h>

#include <cerrno>

#include "platform/terminal.h"

namespace miren::platform {

bool IsTerminal(StandardStream stream) {
  return isatty(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void WriteToStandardError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = write(STDERR_FILENO, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    text.remove_prefix(static_cast<size_t>(put));
  }
}

// POSIX streams never translate line ends.
void UseBinaryStandardOutput() {}

}  // namespace miren::platform
