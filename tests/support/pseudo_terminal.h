// Runs a program with its standard error on a pseudo-terminal, as when a
// person starts it from a shell.
#pragma once

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace miren::testing {

// Standard error goes to the terminal, whose output (with the terminal's
// CR LF line ends) becomes `output`; standard input and output go to
// /dev/null. exitCode is -1 when the program could not be started, was
// killed by a signal or ran past `timeoutSeconds`.
ProcessResult RunOnPseudoTerminal(const std::vector<std::string>& argv, int timeoutSeconds = 120);

}  // namespace miren::testing
