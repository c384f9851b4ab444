#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/owned_fd.h"
#include "platform/posix/spawn_actions.h"
#include "platform/tool_process.h"

namespace miren::platform {

ToolRun RunTool(const std::vector<std::string>& argv, const std::string& workingFolder) {
  ToolRun run;
  if (argv.empty() || argv[0].empty()) {
    run.errorCode = ENOENT;
    run.notFound = true;
    return run;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    run.errorCode = static_cast<unsigned long>(errno);
    return run;
  }
  OwnedFd readEnd(fds[0]);
  OwnedFd writeEnd(fds[1]);
  SpawnActions actions;
  if (!actions.CaptureOutput(writeEnd.get()) || !actions.CloseAllButStandard() ||
      (!workingFolder.empty() && !actions.ChangeFolder(workingFolder.c_str()))) {
    run.errorCode = ENOMEM;
    return run;
  }
  pid_t pid = -1;
  const int error = SpawnProgram(argv, actions, &pid);
  writeEnd.reset(-1);
  if (error != 0) {
    run.errorCode = static_cast<unsigned long>(error);
    run.notFound = error == ENOENT;
    return run;
  }
  run.started = true;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(readEnd.get(), buffer, sizeof buffer);
    if (n > 0) {
      run.output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace miren::platform
