// The file actions of every program the launcher starts.
#pragma once

#include <fcntl.h>
#include <spawn.h>

#include <string>
#include <vector>

namespace miren::platform {

// Closes every descriptor above the standard three in the child: a started
// program (a browser, the game) must not keep the launcher's files and
// connections open. Libraries do not always mark theirs close-on-exec.
class SpawnActions {
 public:
  SpawnActions() { ready_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    if (ready_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  bool CloseAllButStandard() {
    return ready_ && posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
  }
  // Reads standard input from /dev/null and writes standard output and
  // error to `fd`; comes before CloseAllButStandard, which closes `fd`.
  bool CaptureOutput(int fd) {
    return ready_ &&
           posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, fd, 1) == 0 &&
           posix_spawn_file_actions_adddup2(&actions_, fd, 2) == 0;
  }
  bool ChangeFolder(const char* folder) {
    return ready_ && posix_spawn_file_actions_addchdir_np(&actions_, folder) == 0;
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ready_ = false;
};

// Starts argv[0] (looked up on PATH when it holds no '/') with `actions`
// and this process's environment. 0 or the error number; an argument that
// holds a NUL is refused (EINVAL): the program would get another one.
int SpawnProgram(const std::vector<std::string>& argv, const SpawnActions& actions, pid_t* pid);

// Waits for the child on a thread of its own, so it never stays a zombie.
void ReapInBackground(pid_t pid);

}  // namespace miren::platform
