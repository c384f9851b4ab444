#include <sys/wait.h>
#include <unistd.h>  // environ

#include <cerrno>

#include "platform/posix/spawn_actions.h"
#include "platform/process.h"
#include "platform/worker_thread.h"

namespace miren::platform {

void ReapInBackground(pid_t pid) {
  // Without a thread to spare the child stays a zombie until the launcher
  // exits, which is harmless.
  StartWorkerThread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  });
}

int SpawnProgram(const std::vector<std::string>& argv, const SpawnActions& actions, pid_t* pid) {
  // An argument ends at its first NUL: the program would get another one.
  for (const std::string& argument : argv) {
    if (argument.find('\0') != std::string::npos) return EINVAL;
  }
  std::vector<char*> args;
  for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
  args.push_back(nullptr);
  const bool searchPath = argv[0].find('/') == std::string::npos;
  return searchPath ? posix_spawnp(pid, args[0], actions.get(), nullptr, args.data(), environ)
                    : posix_spawn(pid, args[0], actions.get(), nullptr, args.data(), environ);
}

bool RunsWindowsPrograms() { return false; }

ProcessStart StartProcess(const std::vector<std::string>& argv, const std::string& workingFolder) {
  ProcessStart result;
  if (argv.empty() || argv[0].empty()) {
    result.errorCode = ENOENT;
    return result;
  }
  SpawnActions actions;
  if (!actions.CloseAllButStandard() ||
      (!workingFolder.empty() && !actions.ChangeFolder(workingFolder.c_str()))) {
    result.errorCode = ENOMEM;
    return result;
  }
  pid_t pid = -1;
  const int error = SpawnProgram(argv, actions, &pid);
  if (error != 0) {
    result.errorCode = static_cast<unsigned long>(error);
    return result;
  }
  ReapInBackground(pid);
  result.started = true;
  return result;
}

}  // namespace miren::platform
