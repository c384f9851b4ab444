#include <windows.h>

#include "platform/tool_process.h"
#include "platform/win32/command_line.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wide.h"

namespace miren::platform {

ToolRun RunTool(const std::vector<std::string>& argv, const std::string& workingFolder) {
  ToolRun run;
  if (argv.empty() || argv[0].empty() || argv[0].find('"') != std::string::npos) {
    run.errorCode = ERROR_FILE_NOT_FOUND;
    run.notFound = true;
    return run;
  }
  std::wstring line = L"\"" + WideFromUtf8(argv[0]) + L"\"";
  for (size_t i = 1; i < argv.size(); ++i) line += L" " + QuoteArgument(WideFromUtf8(argv[i]));

  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  HANDLE readRaw = nullptr;
  HANDLE writeRaw = nullptr;
  if (!CreatePipe(&readRaw, &writeRaw, &inherit, 0)) {
    run.errorCode = GetLastError();
    return run;
  }
  OwnedHandle readEnd(readRaw);
  OwnedHandle writeEnd(writeRaw);
  SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
  OwnedHandle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  startup.hStdOutput = writeEnd.get();
  startup.hStdError = writeEnd.get();
  const std::wstring folder = WideFromUtf8(workingFolder);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
    run.errorCode = GetLastError();
    run.notFound = run.errorCode == ERROR_FILE_NOT_FOUND || run.errorCode == ERROR_PATH_NOT_FOUND;
    return run;
  }
  OwnedHandle process(started.hProcess);
  CloseHandle(started.hThread);
  writeEnd.reset();  // the pipe ends when the tool's copies close
  run.started = true;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    run.output.append(buffer, got);
  }
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(process.get(), &code)) run.exitCode = static_cast<int>(code);
  return run;
}

}  // namespace miren::platform
