#include "platform/desktop.h"

#include <mutex>

#include "platform/desktop_parts.h"

namespace miren::platform {
namespace {

std::mutex openerMutex;
std::string openerOverride;  // guarded by openerMutex

std::string TestOpener() {
  std::lock_guard<std::mutex> lock(openerMutex);
  return openerOverride;
}

}  // namespace

bool OpenInBrowser(const std::string& url) {
  // The system sees an argument only up to its first NUL: the opener would
  // be handed another, shorter URL than the one that was checked.
  if (url.find('\0') != std::string::npos) return false;
  return StartDesktopOpener(url, TestOpener());
}

void SetBrowserOpenerForTesting(const std::string& program) {
  std::lock_guard<std::mutex> lock(openerMutex);
  openerOverride = program;
}

// The opener takes a file's path as it takes a link.
bool OpenFileOnDesktop(const std::string& path) { return OpenInBrowser(path); }

}  // namespace miren::platform
