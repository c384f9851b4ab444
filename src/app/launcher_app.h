// The process entry: prepares the process, classifies the command line and
// runs exactly one mode.
#pragma once

#include <string>
#include <string_view>

namespace miren {

class CLauncherApp {
 public:
  // Runs the chosen mode to its end. Returns false on every path: nothing is
  // left to run after it, and the process exit code carries no result.
  bool InitInstance(std::string_view commandLineTail);

  // The executable's folder with its trailing separator; every path of the
  // system resolves against it.
  const std::string& baseFolder() const { return baseFolder_; }

  // The process exit code: 0, except for the modes an installer acts on.
  int exitCode() const { return exitCode_; }

 private:
  void SetUpBaseFolder();

  std::string baseFolder_;
  int exitCode_ = 0;
};

}  // namespace miren
