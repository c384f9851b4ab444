// How the game is started and what the player reads when it cannot start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace miren {

inline constexpr char kGameExecutable[] = "GameClient.exe";

// The game's program and arguments: its full path and "/app_run". A Windows
// program (its file begins with "MZ") on a system that is not Windows starts
// through "wine" from PATH. `head` holds the file's first bytes.
std::vector<std::string> GameCommandLine(const std::string& gameFolder, std::string_view head,
                                         bool windowsHost);

// The text of the error box after a failed start.
std::string GameStartErrorText(const platform::ProcessStart& start, const std::string& gameTitle);

}  // namespace miren
