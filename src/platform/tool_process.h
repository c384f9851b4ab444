// Running a command-line tool to its end (the operator toolkit's packagers
// and signers), keeping what it printed.
#pragma once

#include <string>
#include <vector>

namespace miren::platform {

struct ToolRun {
  bool started = false;
  // The system's error code when not started (errno here); a program that
  // is not there gives the "not found" code.
  unsigned long errorCode = 0;
  bool notFound = false;
  int exitCode = -1;   // -1 when it ended by a signal
  std::string output;  // standard output and standard error together
};

// Starts argv[0] (a path, or a name looked up on PATH) with these arguments
// in `workingFolder` (the current folder when empty), with no standard
// input, and waits for it to end.
ToolRun RunTool(const std::vector<std::string>& argv, const std::string& workingFolder);

}  // namespace miren::platform
