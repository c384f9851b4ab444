#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/pseudo_terminal.h"

extern char** environ;

namespace miren::testing {

ProcessResult RunOnPseudoTerminal(const std::vector<std::string>& argv, int timeoutSeconds) {
  ProcessResult result;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || argv.empty()) {
    if (master >= 0) close(master);
    return result;
  }
  const char* slaveName = ptsname(master);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, slaveName, O_RDWR | O_NOCTTY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    close(master);
    return result;
  }

  // Read until the program ends; the terminal reports EIO once no one holds
  // its other side any more.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool killed = false;
  char buffer[4096];
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        pid = -1;
        // Whatever is still buffered in the terminal.
        ssize_t got = 0;
        while (poll(&fd, 1, 0) > 0 && (got = read(master, buffer, sizeof buffer)) > 0) {
          result.output.append(buffer, static_cast<size_t>(got));
        }
        break;
      }
      continue;
    }
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    result.output.append(buffer, static_cast<size_t>(got));
  }
  close(master);
  if (pid > 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!killed && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  }
  return result;
}

}  // namespace miren::testing
