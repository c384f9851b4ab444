// Starting another program (the game, or the launcher itself after it
// replaced its own file), without waiting for it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace miren::platform {

struct ProcessStart {
  bool started = false;
  // The system's error code when not started (errno here).
  unsigned long errorCode = 0;
  // The system refused the file as a program of another architecture.
  bool wrongArchitecture = false;
  // The program's path is longer than the system starts programs from
  // (both the classic and the long-path form failed); its length follows.
  bool pathTooLong = false;
  std::size_t pathLength = 0;
};

// The longest full path of a program Windows starts in every configuration:
// MAX_PATH less its terminating NUL.
inline constexpr std::size_t kLongestProgramPath = 259;

// Starts argv[0] (a path, or a name looked up on PATH) with these arguments
// in `workingFolder`, with the launcher's environment and no descriptor but
// the standard three. The new process is not waited for.
// True when this system runs Windows programs itself (no "wine" in between).
bool RunsWindowsPrograms();

ProcessStart StartProcess(const std::vector<std::string>& argv, const std::string& workingFolder);

}  // namespace miren::platform
