// Runs a program as a child process and waits for it.
#pragma once

#include <string>
#include <vector>

namespace miren::testing {

struct ProcessResult {
  int exitCode = -1;   // -1 when the program could not be started or was killed
  std::string output;  // standard output and standard error together
};

// Starts a program with its standard output and error on one pipe, in
// `workingFolder` unless that is empty. False when it cannot be started.
bool SpawnWithOutputPipe(const std::vector<std::string>& argv, const std::string& workingFolder,
                         int* pid, int* outputFd);

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::string& workingFolder = "", int timeoutSeconds = 120);

// Runs a console program as RunProcess does, its output's lines ended by a
// bare '\n' even where it is a Windows program (which ends them with CR LF).
ProcessResult RunConsoleProgram(const std::vector<std::string>& argv);

// Copies the built launcher into `gameFolder` (its base folder is its own
// folder) and returns the copy's path.
std::string InstallLauncher(const std::string& launcherPath, const std::string& gameFolder);

}  // namespace miren::testing
