// The launcher's command-line grammar.
#pragma once

#include <string>
#include <string_view>

namespace miren {

enum class LaunchMode {
  kPruneCheck,      // "/prunecheck <manifest>": list what a prune would delete
  kPrune,           // "/prune <manifest>": delete it
  kPatchNow,        // "/patchnow [threads]": bring the game folder up to date headless
  kUninstallCheck,  // "/uninstallcheck": list what an uninstall would remove
  kUninstall,       // "/uninstall": remove what the launcher installed
  kMainWindow,      // anything else; "/uishot <folder>" adds snapshot mode
};

struct CommandLine {
  LaunchMode mode = LaunchMode::kMainWindow;
  // Manifest path (prune modes) or worker count text (patch mode).
  std::string argument;
  // Main window only: the snapshot folder ending in '\', empty for a normal window.
  std::string snapshotFolder;
};

// `rawTail` is the command line after the program name.
CommandLine ClassifyCommandLine(std::string_view rawTail);

}  // namespace miren
