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
  char text[256];
  if (start.pathTooLong) {
    std::snprintf(text, sizeof text,
                  "Cannot start %s: the game folder's path is too long for Windows to start the "
                  "game (%zu characters with the file name; Windows allows %zu). Move the game "
                  "to a shorter folder.",
                  kGameExecutable, start.pathLength, platform::kLongestProgramPath);
    return text;
  }
  // The system's words say why ("Permission denied"); the number is for support.
  std::snprintf(text, sizeof text, " (error %lu).", start.errorCode);
  return std::string("Cannot start ") + kGameExecutable + ": " +
         platform::SystemErrorText(start.errorCode) + text;
}

}  // namespace miren
