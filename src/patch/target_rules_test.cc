#include "patch/target_rules.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

TEST(TargetRulesTest, NamesWhyAnEntryMayNotBeDownloaded) {
  miren::testing::ScopedTempDir game;
  miren::testing::WriteTestFile(game.path(), "data\\a.bin", "a");
  miren::testing::WriteTestFile(game.path(), "launcher\\launcher.ini", "");
  const std::string windowsOnly = platform::kWindowsFileNames ? "x" : "";
  const struct {
    const char* path;
    std::string error;  // empty: the entry may be downloaded
  } kCases[] = {
      {"data\\a.bin", ""},
      {"data\\new.bin", ""},
      {"data", "cannot replace a folder with a file: data"},
      {"launcher", "cannot replace a folder with a file: launcher"},
      {"launcher\\launcher.ini", ""},  // settings may be published
      {"launcher\\filecache.txt",
       "cannot replace the launcher's own file: launcher\\filecache.txt"},
      {"Launcher\\PATCHNOW.txt", "cannot replace the launcher's own file: Launcher\\PATCHNOW.txt"},
      {"launcher\\parts.txt", "cannot replace the launcher's own file: launcher\\parts.txt"},
      {"data\\nul.txt",
       windowsOnly.empty() ? "" : "Windows cannot hold the name nul.txt: data\\nul.txt"},
      {"LPT3", windowsOnly.empty() ? "" : "Windows cannot hold the name LPT3: LPT3"},
      {"notes.", windowsOnly.empty() ? "" : "Windows cannot hold the name notes.: notes."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    ManifestFile entry;
    entry.path = c.path;
    EXPECT_EQ(WhyTargetIsRefused(game.path(), entry), c.error);
  }
}

}  // namespace
}  // namespace miren
