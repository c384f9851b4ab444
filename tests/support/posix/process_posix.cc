/*
 * Starts programs with stdout and stderr joined in one pipe. SpawnWithOutputPipe hands the process
 * id and the read end to its caller, who must close the one and reap the other; RunProcess does
 * both after reading until the output ends or the time is up. InstallLauncher only copies a
 * program file into a folder.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "tests/support/process.h"

extern char** environ;

namespace miren::testing {

bool SpawnWithOutputPipe(const std::vector<std::string>& argv, const std::string& workingFolder,
                         int* pid, int* outputFd) {
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of other children, where a stray write end would delay
  // the end of the output. The dup2 copies on 1 and 2 do not inherit the flag, so the child keeps
  // those.
  if (argv.empty() || pipe2(pipeFds, O_CLOEXEC) != 0) return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t child = -1;
  const int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end still open, a reader would never see the end of the output.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return false;
  }
  *pid = child;
  *outputFd = pipeFds[0];
  return true;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingFolder,
                         int timeoutSeconds) {
  ProcessResult result;
  int pid = -1;
  int outputFd = -1;
  if (!SpawnWithOutputPipe(argv, workingFolder, &pid, &outputFd)) return result;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char buffer[4096];
  bool killed = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    pollfd fd{outputFd, POLLIN, 0};
    // Waits in slices of at most a second: with 2500 ms left, 1000, 1000 and then about 500. A
    // timeout or an interrupted poll goes back to the deadline check.
    if (poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) <= 0) continue;
    const ssize_t got = read(outputFd, buffer, sizeof buffer);
    if (got <= 0) break;
    result.output.append(buffer, static_cast<size_t>(got));
  }
  close(outputFd);
  int status = 0;
  waitpid(pid, &status, 0);
  // After a timeout or an end by signal, exitCode keeps its initial value, and the output read so
  // far is still returned.
  if (!killed && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

std::string InstallLauncher(const std::string& launcherPath, const std::string& gameFolder) {
  const std::filesystem::path target =
      std::filesystem::path(gameFolder) / std::filesystem::path(launcherPath).filename();
  // Keeps the file name of the source and replaces a copy from an earlier call; a failed copy
  // throws.
  std::filesystem::copy_file(launcherPath, target,
                             std::filesystem::copy_options::overwrite_existing);
  return target.string();
}

}  // namespace miren::testing
