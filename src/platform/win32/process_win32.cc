#include <windows.h>

#include "platform/process.h"
#include "platform/win32/command_line.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

// The command line of a program started without a separate application
// name: the program's path always in double quotes (a path cannot hold one),
// so a folder with blanks names the right file, then the arguments quoted
// as the C runtime splits them.
bool BuildCommandLine(const std::vector<std::string>& argv, std::wstring* line) {
  const std::wstring program = WideFromUtf8(argv[0]);
  if (program.find(L'"') != std::wstring::npos) return false;
  *line = L"\"" + program + L"\"";
  for (size_t i = 1; i < argv.size(); ++i) {
    *line += L" " + QuoteArgument(WideFromUtf8(argv[i]));
  }
  return true;
}

}  // namespace

bool RunsWindowsPrograms() { return true; }

ProcessStart StartProcess(const std::vector<std::string>& argv, const std::string& workingFolder) {
  ProcessStart result;
  if (argv.empty() || argv[0].empty()) {
    result.errorCode = ERROR_FILE_NOT_FOUND;
    return result;
  }
  // An argument ends at its first NUL: the program would get another one.
  for (const std::string& argument : argv) {
    if (argument.find('\0') != std::string::npos) {
      result.errorCode = ERROR_INVALID_PARAMETER;
      return result;
    }
  }
  std::wstring line;
  if (!BuildCommandLine(argv, &line)) {
    result.errorCode = ERROR_INVALID_NAME;
    return result;
  }
  const std::wstring folder = WideFromUtf8(workingFolder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // The command line alone, no inherited handles, no creation flags, the
  // launcher's environment; the system may write into the line's buffer.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
    result.errorCode = GetLastError();
    result.wrongArchitecture = result.errorCode == ERROR_BAD_EXE_FORMAT;
    return result;
  }
  // Nobody waits for the program.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  result.started = true;
  return result;
}

}  // namespace miren::platform
