#include <string>
#include <vector>

#include "app/launcher_app.h"
#include "platform/program_arguments.h"

int main(int argc, char** argv) {
  // The raw command-line tail: the arguments after the program name, joined
  // with single blanks.
  const std::vector<std::string> arguments = miren::platform::ProgramArguments(argc, argv);
  std::string tail;
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (i > 1) tail.push_back(' ');
    tail += arguments[i];
  }
  miren::CLauncherApp app;
  app.InitInstance(tail);
  return app.exitCode();
}
