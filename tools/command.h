// What every patchtool subcommand gets: its arguments and the two output
// streams. Subcommands return the process exit code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace miren::tools {

// 0: all good; 1: the release or folder is wrong; 2: could not check or
// could not run (usage, a server down, a manifest that cannot be used).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CommandIo {
  std::ostream& out;
  std::ostream& err;
  // Live progress lines are drawn on `err` only when a person watches it.
  bool progressOnTerminal = false;
  // --json was asked for: failures also print a JSON error object on `out`.
  bool json = false;
};

using Arguments = std::vector<std::string>;

int RunManifestCommand(const Arguments& args, CommandIo& io);
int RunCheckManifestCommand(const Arguments& args, CommandIo& io);
int RunDiffCommand(const Arguments& args, CommandIo& io);
int RunServeCommand(const Arguments& args, CommandIo& io);
int RunPackCommand(const Arguments& args, CommandIo& io);
int RunUnpackCommand(const Arguments& args, CommandIo& io);
int RunEncryptCommand(const Arguments& args, CommandIo& io);
int RunDecryptCommand(const Arguments& args, CommandIo& io);
int RunImagePackCommand(const Arguments& args, CommandIo& io);
int RunVerifyCommand(const Arguments& args, CommandIo& io);
int RunStatusCommand(const Arguments& args, CommandIo& io);
int RunPublishCommand(const Arguments& args, CommandIo& io);
int RunKeygenCommand(const Arguments& args, CommandIo& io);
int RunSignCommand(const Arguments& args, CommandIo& io);
int RunStoreCommand(const Arguments& args, CommandIo& io);
int RunGcCommand(const Arguments& args, CommandIo& io);
int RunInstallerCommand(const Arguments& args, CommandIo& io);
int RunRollbackCommand(const Arguments& args, CommandIo& io);

}  // namespace miren::tools
