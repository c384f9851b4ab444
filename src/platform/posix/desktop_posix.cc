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

}  // namespace

bool OpenInBrowser(const std::string& url) {
  const std::string program = Opener();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()),
                             nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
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
