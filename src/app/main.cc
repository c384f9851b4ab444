#include <string>

#include "app/launcher_app.h"

int main(int argc, char** argv) {
  // The raw command-line tail: the arguments after the program name, joined
  // with single blanks.
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail.push_back(' ');
    tail += argv[i];
  }
  miren::CLauncherApp app;
  app.InitInstance(tail);
  return 0;
}
