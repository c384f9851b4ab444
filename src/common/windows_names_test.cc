#include "common/windows_names.h"

#include <gtest/gtest.h>

namespace miren {
namespace {

TEST(WindowsNamesTest, FindsTheNamesWindowsCannotHold) {
  const struct {
    const char* path;
    const char* forbidden;  // empty: every name can exist
  } kCases[] = {
      {"data\\a.bin", ""},
      {"CON", "CON"},
      {"data\\nul.txt", "nul.txt"},
      {"Aux.tar.gz", "Aux.tar.gz"},
      {"prn", "prn"},
      {"com1", "com1"},
      {"COM9.log", "COM9.log"},
      {"lpt5\\x.bin", "lpt5"},
      {"com0", ""},
      {"com10", ""},
      {"console", ""},
      {"connect.txt", ""},
      {"nully", ""},
      {"data\\x.", "x."},
      {"trailing blank ", "trailing blank "},
      {"folder.\\x", "folder."},
      {"a\\.\\b", ""},
      {".hidden", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FindWindowsForbiddenName(c.path), c.forbidden);
  }
}

}  // namespace
}  // namespace miren
