#include "app/command_line.h"

#include "common/text.h"

namespace miren {
namespace {

// Paths with blanks arrive quoted; quotes inside the path are kept.
std::string TrimmedPathArgument(std::string_view rest) {
  return std::string(TrimCharacters(TrimSpace(rest), "\""));
}

}  // namespace

CommandLine ClassifyCommandLine(std::string_view rawTail) {
  const std::string_view line = TrimSpace(rawTail);
  CommandLine command;
  if (StartsWithIgnoreCaseAscii(line, "/prunecheck ")) {
    command.mode = LaunchMode::kPruneCheck;
    command.argument = TrimmedPathArgument(line.substr(12));
  } else if (StartsWithIgnoreCaseAscii(line, "/prune ")) {
    command.mode = LaunchMode::kPrune;
    command.argument = TrimmedPathArgument(line.substr(7));
  } else if (StartsWithIgnoreCaseAscii(line, "/patchnow") && (line.size() == 9 || line[9] == ' ')) {
    command.mode = LaunchMode::kPatchNow;
    command.argument = std::string(TrimSpace(line.substr(9)));
  } else if (EqualsIgnoreCaseAscii(line, "/uninstallcheck")) {
    command.mode = LaunchMode::kUninstallCheck;
  } else if (EqualsIgnoreCaseAscii(line, "/uninstall")) {
    command.mode = LaunchMode::kUninstall;
  } else if (StartsWithIgnoreCaseAscii(line, "/uishot ")) {
    command.snapshotFolder = TrimmedPathArgument(line.substr(8));
    if (!command.snapshotFolder.empty() && command.snapshotFolder.back() != '\\') {
      command.snapshotFolder.push_back('\\');
    }
  }
  return command;
}

}  // namespace miren
