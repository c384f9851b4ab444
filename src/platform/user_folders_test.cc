#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include "tests/support/environment.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using miren::testing::ScopedEnvironmentVariable;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

TEST(DocumentsFolderTest, FollowsTheUserFolderList) {
  struct Case {
    const char* name;
    const char* userDirs;  // null: no list at all
    const char* expected;  // relative to the home folder, or absolute when it starts with '/'
  };
  const Case cases[] = {
      {"no list", nullptr, "Documents"},
      {"home-relative entry",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       "Dokumente"},
      {"absolute entry", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n", "/srv/docs"},
      {"entry without quotes is not used", "XDG_DOCUMENTS_DIR=$HOME/Other\n", "Documents"},
      {"commented entry is not used", "#XDG_DOCUMENTS_DIR=\"$HOME/Other\"\n", "Documents"},
      {"relative entry is not used", "XDG_DOCUMENTS_DIR=\"Other\"\n", "Documents"},
      {"the last entry wins",
       "XDG_DOCUMENTS_DIR=\"$HOME/One\"\r\nXDG_DOCUMENTS_DIR=\"$HOME/Two\"\r\n", "Two"},
      {"no documents entry", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "Documents"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir home;
    const std::string homeFolder = home.path().substr(0, home.path().size() - 1);
    ScopedEnvironmentVariable homeVariable("HOME", homeFolder.c_str());
    ScopedEnvironmentVariable config("XDG_CONFIG_HOME", nullptr);
    if (c.userDirs) WriteTestFile(home.path(), ".config/user-dirs.dirs", c.userDirs);
    std::string folder;
    ASSERT_TRUE(GetDocumentsFolder(&folder));
    const std::string expected =
        c.expected[0] == '/' ? std::string(c.expected) : homeFolder + "/" + c.expected;
    EXPECT_EQ(folder, expected);
  }
}

TEST(DocumentsFolderTest, ReadsTheListFromTheConfiguredConfigFolder) {
  ScopedTempDir home;
  ScopedTempDir config;
  const std::string homeFolder = home.path().substr(0, home.path().size() - 1);
  ScopedEnvironmentVariable homeVariable("HOME", homeFolder.c_str());
  ScopedEnvironmentVariable configVariable("XDG_CONFIG_HOME", config.path().c_str());
  WriteTestFile(config.path(), "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  WriteTestFile(home.path(), ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Wrong\"\n");
  std::string folder;
  ASSERT_TRUE(GetDocumentsFolder(&folder));
  EXPECT_EQ(folder, homeFolder + "/Papers");
  EXPECT_FALSE(miren::testing::PathExists(folder));  // never created
}

}  // namespace
}  // namespace miren::platform
