#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "platform/desktop_parts.h"
#include "platform/win32/command_line.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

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

bool StartDesktopOpener(const std::string& target, const std::string& testOpener) {
  if (!testOpener.empty()) return StartOpener(testOpener, target);
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", WideFromUtf8(target).c_str(), nullptr,
                                         nullptr, SW_SHOWNORMAL);
  // Values above 32 mean success.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace miren::platform
