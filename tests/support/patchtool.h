// The built patchtool, run as an operator runs it. For test binaries built
// with MIREN_PATCHTOOL_PATH.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"

namespace miren::testing {

inline ProcessResult Patchtool(std::vector<std::string> args) {
  args.insert(args.begin(), MIREN_PATCHTOOL_PATH);
  return RunConsoleProgram(args);
}

}  // namespace miren::testing
