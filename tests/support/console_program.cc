#include "platform/process.h"
#include "tests/support/process.h"

namespace miren::testing {

ProcessResult RunConsoleProgram(const std::vector<std::string>& argv) {
  ProcessResult result = RunProcess(argv);
  if (platform::RunsWindowsPrograms()) {
    for (size_t at = result.output.find("\r\n"); at != std::string::npos;
         at = result.output.find("\r\n", at)) {
      result.output.erase(at, 1);
    }
  }
  return result;
}

}  // namespace miren::testing
