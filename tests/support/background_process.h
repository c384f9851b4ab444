// A program running beside the test (a server), with its output collected.
// The destructor stops it, so no child outlives its test.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace miren::testing {

class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& argv);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads the output (standard output and error together) until it holds
  // `text`; false when the program ends or the time runs out first.
  bool WaitForOutput(std::string_view text, int timeoutSeconds = 30);
  const std::string& output() const { return output_; }

  int pid() const { return pid_; }

  // Sends `signalNumber` to the program.
  void Signal(int signalNumber);

  // Waits up to `timeoutSeconds` for the program to end by itself; true and
  // its exit code (-1 when a signal ended it) when it did.
  bool WaitForExit(int timeoutSeconds, int* exitCode = nullptr);
  // The same, giving waitpid's status, so a test can tell which signal ended it.
  bool WaitForExitStatus(int timeoutSeconds, int* status);

  // Asks the program to stop (SIGTERM), waits up to `timeoutSeconds` and
  // kills it after that. Returns its exit code, -1 when it was killed or had
  // already been stopped.
  int Stop(int timeoutSeconds = 10);

 private:
  bool ReadSome(int timeoutMilliseconds);

  pid_t pid_ = -1;
  int outputFd_ = -1;
  std::string output_;
};

}  // namespace miren::testing
