// Runs a subcommand in-process for tests and keeps what it printed.
#pragma once

#include <sstream>
#include <string>

#include "tools/command.h"

namespace miren::tools {

struct CommandResult {
  int exit = -1;
  std::string out;
  std::string err;
};

inline CommandResult RunCommand(int (*command)(const Arguments&, CommandIo&),
                                const Arguments& args) {
  std::ostringstream out;
  std::ostringstream err;
  CommandIo io{out, err, false};
  CommandResult result;
  result.exit = command(args, io);
  result.out = out.str();
  result.err = err.str();
  return result;
}

}  // namespace miren::tools
