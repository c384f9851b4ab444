// The program's command-line arguments as UTF-8 texts, the program's own
// name first. On Windows they come from the wide command line, so arguments
// outside the ANSI code page (a non-Latin game folder) arrive whole.
#pragma once

#include <string>
#include <vector>

namespace miren::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace miren::platform
