#include "ui/main/game_launch.h"

#include <cstdio>

#include "platform/system_error.h"

namespace miren {

std::vector<std::string> GameCommandLine(const std::string& gameFolder, std::string_view head,
                                         bool windowsHost) {
  const std::string path = gameFolder + kGameExecutable;
  if (!windowsHost && head.substr(0, 2) == "MZ") return {"wine", path, "/app_run"};
  return {path, "/app_run"};
}

std::string GameStartErrorText(const platform::ProcessStart& start, const std::string& gameTitle) {
  if (start.wrongArchitecture) {
    return gameTitle + " needs a 64-bit Windows. This PC runs a 32-bit Windows.";
  }
  // The system's words say why ("Permission denied"); the number is for support.
  char code[32];
  std::snprintf(code, sizeof code, " (error %lu).", start.errorCode);
  return std::string("Cannot start ") + kGameExecutable + ": " +
         platform::SystemErrorText(start.errorCode) + code;
}

}  // namespace miren
