#include <unistd.h>  // environ

#include <vector>

#include "platform/desktop_parts.h"
#include "platform/posix/spawn_actions.h"

namespace miren::platform {

bool StartDesktopOpener(const std::string& target, const std::string& testOpener) {
  SpawnActions actions;
  if (!actions.CloseAllButStandard()) return false;
  const std::string program = testOpener.empty() ? "xdg-open" : testOpener;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(target.c_str()),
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

}  // namespace miren::platform
