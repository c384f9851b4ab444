#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/desktop.h"
#include "platform/worker_thread.h"

extern char** environ;

namespace miren::platform {
namespace {

std::mutex openerMutex;
std::string openerOverride;  // guarded by openerMutex

std::string Opener() {
  std::lock_guard<std::mutex> lock(openerMutex);
  return openerOverride.empty() ? "xdg-open" : openerOverride;
}

// Closes every descriptor above the standard three in the child: the opener
// often becomes (or starts) the browser, which must not keep the launcher's
// files and connections open. Libraries do not always mark theirs
// close-on-exec.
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
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ready_ = false;
};

}  // namespace

bool OpenInBrowser(const std::string& url) {
  // An argument ends at its first NUL: the opener would be handed another,
  // shorter URL than the one that was checked.
  if (url.find('\0') != std::string::npos) return false;
  SpawnActions actions;
  if (!actions.CloseAllButStandard()) return false;
  const std::string program = Opener();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()),
                             nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) {
    return false;
  }
  // The opener may outlive the call (some desktops keep it until the browser
  // has the page); reap it in the background so it never stays a zombie.
  // Without a thread to spare it stays one until the launcher exits, which
  // is harmless: the link is open either way.
  StartWorkerThread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  });
  return true;
}

void SetBrowserOpenerForTesting(const std::string& program) {
  std::lock_guard<std::mutex> lock(openerMutex);
  openerOverride = program;
}

}  // namespace miren::platform
