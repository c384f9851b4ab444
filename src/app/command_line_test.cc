#include "app/command_line.h"

#include <gtest/gtest.h>

namespace miren {
namespace {

TEST(ClassifyCommandLineTest, Table) {
  struct Case {
    const char* line;
    LaunchMode mode;
    const char* argument;
    const char* snapshotFolder;
  };
  const Case cases[] = {
      {"", LaunchMode::kMainWindow, "", ""},
      {"   ", LaunchMode::kMainWindow, "", ""},
      {"/prunecheck manifest.txt", LaunchMode::kPruneCheck, "manifest.txt", ""},
      {"/PRUNECHECK   manifest.txt  ", LaunchMode::kPruneCheck, "manifest.txt", ""},
      {"  /PruneCheck \"my files\\m.txt\"", LaunchMode::kPruneCheck, "my files\\m.txt", ""},
      {"/prunecheck \"\"a\"b\"\"", LaunchMode::kPruneCheck, "a\"b", ""},
      {"/prunecheck \"\"", LaunchMode::kPruneCheck, "", ""},  // still the mode: result -1
      {"/prune \" spaced \"", LaunchMode::kPrune, " spaced ", ""},
      {"/prunecheck", LaunchMode::kMainWindow, "", ""},
      {"/prunecheck   ", LaunchMode::kMainWindow, "", ""},
      {"/prune m.txt", LaunchMode::kPrune, "m.txt", ""},
      {"/PRUNE \t m.txt", LaunchMode::kPrune, "m.txt", ""},
      {"/prune", LaunchMode::kMainWindow, "", ""},
      {"/prunex m.txt", LaunchMode::kMainWindow, "", ""},
      {"/patchnow", LaunchMode::kPatchNow, "", ""},
      {"/PatchNow 16", LaunchMode::kPatchNow, "16", ""},
      {"/patchnow   \"8\"  ", LaunchMode::kPatchNow, "\"8\"", ""},  // quotes stay
      {"/patchnowX", LaunchMode::kMainWindow, "", ""},
      {"/patchnow\t8", LaunchMode::kMainWindow, "", ""},  // only a blank may follow
      {"/uishot shots", LaunchMode::kMainWindow, "", "shots\\"},
      {"/UISHOT \"C:\\shots\\\"", LaunchMode::kMainWindow, "", "C:\\shots\\"},
      {"/uishot", LaunchMode::kMainWindow, "", ""},
      {"/uishot \"\"", LaunchMode::kMainWindow, "", ""},
      {"prune m.txt", LaunchMode::kMainWindow, "", ""},
      {"/uninstall", LaunchMode::kUninstall, "", ""},
      {"  /UnInstall ", LaunchMode::kUninstall, "", ""},
      {"/uninstallcheck", LaunchMode::kUninstallCheck, "", ""},
      {"/uninstall now", LaunchMode::kMainWindow, "", ""},  // takes no argument
      {"/uninstallx", LaunchMode::kMainWindow, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CommandLine command = ClassifyCommandLine(c.line);
    EXPECT_EQ(command.mode, c.mode);
    EXPECT_EQ(command.argument, c.argument);
    EXPECT_EQ(command.snapshotFolder, c.snapshotFolder);
  }
}

}  // namespace
}  // namespace miren
