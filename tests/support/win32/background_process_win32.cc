#include <io.h>
#include <windows.h>

#include <chrono>

#include "tests/support/background_process.h"
#include "tests/support/process.h"

namespace miren::testing {

bool OutputWaiting(int outputFd, bool* ended);  // process_win32.cc

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv) {
  int pid = -1;
  int outputFd = -1;
  if (!SpawnWithOutputPipe(argv, "", &pid, &outputFd)) return;
  pid_ = pid;
  outputFd_ = outputFd;
}

BackgroundProcess::~BackgroundProcess() {
  Stop(5);
  if (outputFd_ >= 0) _close(outputFd_);
}

bool BackgroundProcess::ReadSome(int timeoutMilliseconds) {
  if (outputFd_ < 0) return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  bool ended = false;
  while (!OutputWaiting(outputFd_, &ended)) {
    if (ended) {
      _close(outputFd_);
      outputFd_ = -1;
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) return true;
    Sleep(5);
  }
  char buffer[4096];
  const int got = _read(outputFd_, buffer, sizeof buffer);
  if (got <= 0) {
    _close(outputFd_);
    outputFd_ = -1;
    return false;
  }
  output_.append(buffer, static_cast<size_t>(got));
  return true;
}

bool BackgroundProcess::WaitForOutput(std::string_view text, int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (output_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline || !ReadSome(100)) {
      return output_.find(text) != std::string::npos;
    }
  }
  return true;
}

// Windows has no polite stop for a program without a window: it is ended.
int BackgroundProcess::Stop(int) {
  if (pid_ <= 0) return -1;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid_));
  pid_ = -1;
  if (process == nullptr) return -1;
  TerminateProcess(process, 1);
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  while (outputFd_ >= 0 && ReadSome(0)) {
  }
  return -1;
}

}  // namespace miren::testing
