#include "theme/image_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

TEST(MatchesWildcardTest, StarAndQuestionMarkIgnoringCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.png", "logo.png", true},
      {"*.png", "LOGO.PNG", true},
      {"*.png", ".png", true},
      {"*.png", "a.png.png", true},
      {"*.png", "logo.pngx", false},
      {"*.png", "logo.jpg", false},
      {"*.png", "logopng", false},
      {"*.jpg", "b.JpG", true},
      {"?.png", "a.png", true},
      {"?.png", "ab.png", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pattern << " / " << c.name);
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches);
  }
}

TEST(FindImageFilesTest, ListsMatchingFilesSortedByteWiseWithoutFolders) {
  testing::ScopedTempDir dir;
  for (const char* name : {"b.png", "A.PNG", "a.png", "_x.png", "c.jpg", "notes.txt"}) {
    testing::WriteTestFile(dir.path(), std::string("logos/") + name, "x");
  }
  testing::MakeFolder(dir.path(), "logos/folder.png");
  const std::string folder = dir.Native("logos") + "/";
  EXPECT_EQ(FindImageFiles(folder, "*.png"),
            (std::vector<std::string>{"A.PNG", "_x.png", "a.png", "b.png"}));
  EXPECT_EQ(FindImageFiles(folder, "*.jpg"), std::vector<std::string>{"c.jpg"});
  EXPECT_TRUE(FindImageFiles(dir.Native("missing") + "/", "*.png").empty());
}

}  // namespace
}  // namespace miren
