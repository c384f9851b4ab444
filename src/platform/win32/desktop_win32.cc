#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <mutex>

#include "platform/desktop.h"
#include "platform/win32/command_line.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

std::mutex openerMutex;
std::string openerOverride;  // guarded by openerMutex

std::string Opener() {
  std::lock_guard<std::mutex> lock(openerMutex);
  return openerOverride;
}

// A test's opener, started with the URL as its one argument.
bool StartOpener(const std::string& program, const std::string& url) {
  std::wstring commandLine =
      QuoteArgument(WideFromUtf8(program)) + L" " + QuoteArgument(WideFromUtf8(url));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

bool OpenInBrowser(const std::string& url) {
  // The system would see the text only up to its first NUL: another, shorter
  // URL than the one that was checked.
  if (url.find('\0') != std::string::npos) return false;
  if (const std::string program = Opener(); !program.empty()) return StartOpener(program, url);
  const HINSTANCE result =
      ShellExecuteW(nullptr, L"open", WideFromUtf8(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Values above 32 mean success.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

void SetBrowserOpenerForTesting(const std::string& program) {
  std::lock_guard<std::mutex> lock(openerMutex);
  openerOverride = program;
}

// The opener takes a file's path as it takes a link.
bool OpenFileOnDesktop(const std::string& path) { return OpenInBrowser(path); }

}  // namespace miren::platform
