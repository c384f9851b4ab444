// Failed copies name the path and the system's reason in its own words:
// here the texts of the Win32 error numbers, one line without a full stop.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/file_copy.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using miren::testing::PathExists;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

constexpr DWORD kFileNotFound = ERROR_FILE_NOT_FOUND;
constexpr DWORD kPathNotFound = ERROR_PATH_NOT_FOUND;
constexpr DWORD kAccessDenied = ERROR_ACCESS_DENIED;
constexpr DWORD kFileExists = ERROR_FILE_EXISTS;

// The system's text for the error number.
std::string Reason(DWORD code) {
  SetLastError(code);
  return LastSystemErrorText();
}

TEST(SystemErrorTextTest, IsOneLineWithoutAFullStop) {
  for (DWORD code : {kFileNotFound, kPathNotFound, kAccessDenied, kFileExists}) {
    SCOPED_TRACE(code);
    const std::string text = Reason(code);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
    EXPECT_NE(text.back(), ' ') << text;
  }
}

TEST(FileCopyTest, FailuresNameThePathAndTheSystemsReasonAndLeaveNothing) {
  ScopedTempDir folder;
  WriteTestFile(folder.path(), "in.bin", "data");
  WriteTestFile(folder.path(), "taken.bin", "keep me");
  miren::testing::MakeFolder(folder.path(), "sub");
  const struct {
    const char* name;
    std::string from;
    std::string to;
    std::string error;
  } kCases[] = {
      {"missing source", folder.Native("nope"), folder.Native("a"),
       "cannot read " + folder.Native("nope") + ": " + Reason(kFileNotFound)},
      {"folder as source", folder.Native("sub"), folder.Native("a"),
       "cannot read " + folder.Native("sub") + ": " + Reason(kAccessDenied)},
      {"existing target", folder.Native("in.bin"), folder.Native("taken.bin"),
       "cannot write " + folder.Native("taken.bin") + ": " + Reason(kFileExists)},
      {"no such folder", folder.Native("in.bin"), folder.Native("none/a"),
       "cannot write " + folder.Native("none/a") + ": " + Reason(kPathNotFound)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(CopyToNewFile(c.from, c.to, nullptr, &error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_FALSE(PathExists(folder.Native("a")));
  EXPECT_EQ(ReadTestFile(folder.Native("taken.bin")), "keep me");

  std::string contents;
  EXPECT_FALSE(ReadWholeFile(folder.Native("sub"), &contents));
  EXPECT_EQ(LastSystemErrorText(), Reason(kAccessDenied));
  EXPECT_FALSE(ReadWholeFile(folder.Native("nope"), &contents));
  EXPECT_EQ(LastSystemErrorText(), Reason(kFileNotFound));
}

}  // namespace
}  // namespace miren::platform
