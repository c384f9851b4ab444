#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>

#include "platform/win32/command_line.h"
#include "platform/win32/wide.h"
#include "tests/support/process.h"

namespace miren::testing {
namespace {

// A Windows program name without its ".exe" is found all the same.
std::wstring CommandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line.push_back(L' ');
    line += platform::QuoteArgument(platform::WideFromUtf8(arg));
  }
  return line;
}

}  // namespace

bool SpawnWithOutputPipe(const std::vector<std::string>& argv, const std::string& workingFolder,
                         int* pid, int* outputFd) {
  if (argv.empty()) return false;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return false;
  // Only the child's end is inherited.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  std::wstring line = CommandLine(argv);
  const std::wstring folder = platform::WideFromUtf8(workingFolder);
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessW(platform::WidePath(argv[0]).c_str(), line.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW, nullptr, workingFolder.empty() ? nullptr : folder.c_str(),
                     &startup, &process) != 0;
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);  // reopened by its id to wait for it
  *pid = static_cast<int>(process.dwProcessId);
  *outputFd = _open_osfhandle(reinterpret_cast<intptr_t>(readEnd), _O_RDONLY | _O_BINARY);
  return *outputFd >= 0;
}

bool OutputWaiting(int outputFd, bool* ended) {
  DWORD available = 0;
  if (!PeekNamedPipe(reinterpret_cast<HANDLE>(_get_osfhandle(outputFd)), nullptr, 0, nullptr,
                     &available, nullptr)) {
    *ended = true;  // the writing end is closed
    return false;
  }
  return available > 0;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingFolder,
                         int timeoutSeconds) {
  ProcessResult result;
  int pid = -1;
  int outputFd = -1;
  if (!SpawnWithOutputPipe(argv, workingFolder, &pid, &outputFd)) return result;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION,
                               FALSE, static_cast<DWORD>(pid));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char buffer[4096];
  bool killed = false;
  for (;;) {
    bool ended = false;
    if (OutputWaiting(outputFd, &ended)) {
      const int got = _read(outputFd, buffer, sizeof buffer);
      if (got <= 0) break;
      result.output.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (ended) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      if (process != nullptr) TerminateProcess(process, 1);
      killed = true;
      break;
    }
    Sleep(5);
  }
  _close(outputFd);
  DWORD code = 1;
  if (process != nullptr) {
    WaitForSingleObject(process, INFINITE);
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (!killed) result.exitCode = static_cast<int>(code);
  }
  return result;
}

std::string InstallLauncher(const std::string& launcherPath, const std::string& gameFolder) {
  const size_t slash = launcherPath.find_last_of("\\/");
  const std::string target =
      gameFolder + (slash == std::string::npos ? launcherPath : launcherPath.substr(slash + 1));
  CopyFileW(platform::WidePath(launcherPath).c_str(), platform::WidePath(target).c_str(), FALSE);
  return target;
}

}  // namespace miren::testing
