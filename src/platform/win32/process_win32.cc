#include <windows.h>

#include "platform/process.h"
#include "platform/win32/command_line.h"
#include "platform/win32/wide.h"

namespace miren::platform {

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
  // The system reads the program up to the next double quote, escapes or
  // not; a Windows name never holds one.
  const std::wstring program = WideFromUtf8(argv[0]);
  if (program.find(L'"') != std::wstring::npos) {
    result.errorCode = ERROR_INVALID_NAME;
    return result;
  }
  std::wstring commandLine = L"\"" + program + L"\"";
  for (size_t i = 1; i < argv.size(); ++i) {
    commandLine += L" " + QuoteArgument(WideFromUtf8(argv[i]));
  }
  const std::wstring folder = WideFromUtf8(workingFolder);
  // The command line alone names the program (a bare name is looked up as
  // the system does); no handle is inherited.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    result.errorCode = GetLastError();
    result.wrongArchitecture = result.errorCode == ERROR_BAD_EXE_FORMAT;
    return result;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.started = true;
  return result;
}

}  // namespace miren::platform
