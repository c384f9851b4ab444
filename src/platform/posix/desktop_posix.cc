#include <mutex>
#include <vector>

#include "platform/desktop.h"
#include "platform/posix/spawn_actions.h"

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
  // has the page).
  ReapInBackground(pid);
  return true;
}

void SetBrowserOpenerForTesting(const std::string& program) {
  std::lock_guard<std::mutex> lock(openerMutex);
  openerOverride = program;
}

// The opener takes a file's path as it takes a link.
bool OpenFileOnDesktop(const std::string& path) { return OpenInBrowser(path); }

}  // namespace miren::platform
