/*
 * Runs a child process beside the test and collects its output through a pipe. There is no reader
 * thread: output_ grows only while one of the waiting methods calls ReadSome, so these also keep
 * the child from blocking on a full pipe. pid_ is positive only until the child has been reaped,
 * which keeps a later Stop from signalling a reused process id. The destructor stops the child
 * before it closes the pipe.
 */
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/background_process.h"
#include "tests/support/process.h"

namespace miren::testing {

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv) {
  int pid = -1;
  int outputFd = -1;
  if (!SpawnWithOutputPipe(argv, "", &pid, &outputFd)) return;
  pid_ = pid;
  outputFd_ = outputFd;
}

BackgroundProcess::~BackgroundProcess() {
  Stop(5);
  if (outputFd_ >= 0) close(outputFd_);
}

// False means that the pipe has ended or was never open. A timeout gives true, so callers must
// keep their own deadline.
bool BackgroundProcess::ReadSome(int timeoutMilliseconds) {
  if (outputFd_ < 0) return false;
  pollfd fd{outputFd_, POLLIN, 0};
  if (poll(&fd, 1, timeoutMilliseconds) <= 0) return true;
  char buffer[4096];
  const ssize_t got = read(outputFd_, buffer, sizeof buffer);
  if (got <= 0) {
    close(outputFd_);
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
      // Searches once more, since the text may have come with the last read.
      return output_.find(text) != std::string::npos;
    }
  }
  return true;
}

bool BackgroundProcess::WaitForExit(int timeoutSeconds, int* exitCode) {
  if (pid_ <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid_, &status, WNOHANG)) == 0) {
    // On a timeout the child keeps running and pid_ stays set, so the caller can wait again or
    // call Stop.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Once the pipe is closed ReadSome returns at once, and the sleep keeps this loop from
    // spinning.
    if (!ReadSome(20)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Collects what was left in the pipe at exit. The extra poll ends the loop when a grandchild
  // still holds the pipe open but writes nothing.
  while (outputFd_ >= 0 && ReadSome(0)) {
    pollfd fd{outputFd_, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) break;
  }
  pid_ = -1;
  if (exitCode != nullptr) *exitCode = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return done > 0;
}

int BackgroundProcess::Stop(int timeoutSeconds) {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid_, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // A child that ignores SIGTERM is killed and reaped, and the result is -1 as for any end by
      // signal.
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    ReadSome(20);
  }
  // Whatever the program wrote last is still in the pipe.
  while (outputFd_ >= 0) {
    pollfd fd{outputFd_, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0 || !ReadSome(0)) break;
  }
  pid_ = -1;
  return done == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

}  // namespace miren::testing
