#include "platform/program_arguments.h"

namespace miren::platform {

// The arguments are already UTF-8 here.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace miren::platform
