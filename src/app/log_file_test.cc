#include "app/log_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using testing::ReadTestFile;
using testing::ScopedTempDir;
using testing::WriteTestFile;

std::string FixedClock() { return "2026-12-30 21:40:05"; }

TEST(LogFileTest, AppendsStampedLinesToWhatEarlierRunsWrote) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "launcher.log", "earlier run\r\n");
  {
    LogFile log(dir.Native("launcher.log"), kLogRotateBytes, FixedClock);
    log.Write("start");
    log.Write("result ok");
  }  // closing writes what is queued
  EXPECT_EQ(ReadTestFile(dir.Native("launcher.log")),
            "earlier run\r\n2026-12-30 21:40:05 start\r\n2026-12-30 21:40:05 result ok\r\n");
}

TEST(LogFileTest, RotatesBeforeTheFileWouldPassItsLimit) {
  ScopedTempDir dir;
  const std::string path = dir.Native("launcher.log");
  WriteTestFile(dir.path(), "launcher.log.1", "oldest");
  LogFile log(path, 60, FixedClock);  // each line is 28 bytes
  log.Write("line-1");
  log.Flush();
  log.Write("line-2");
  log.Flush();
  log.Write("line-3");
  log.Flush();
  EXPECT_EQ(ReadTestFile(path + ".1"),
            "2026-12-30 21:40:05 line-1\r\n2026-12-30 21:40:05 line-2\r\n");
  EXPECT_EQ(ReadTestFile(path), "2026-12-30 21:40:05 line-3\r\n");
}

TEST(LogFileTest, StampIsTheLocalDateAndTime) {
  const std::string stamp = LocalTimeStamp();
  // "YYYY-MM-DD HH:MM:SS" in this century.
  const std::string shape = "20dd-dd-dd dd:dd:dd";
  ASSERT_EQ(stamp.size(), shape.size()) << stamp;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == 'd') {
      EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp;
    } else {
      EXPECT_EQ(stamp[i], shape[i]) << stamp;
    }
  }
  EXPECT_LE(std::stoi(stamp.substr(5, 2)), 12);
  EXPECT_LE(std::stoi(stamp.substr(8, 2)), 31);
  EXPECT_LE(std::stoi(stamp.substr(11, 2)), 23);
}

TEST(LogFileTest, AFolderThatCannotHoldTheLogLosesOnlyTheLog) {
  ScopedTempDir dir;
  LogFile log(dir.Native("missing/launcher.log"), kLogRotateBytes, FixedClock);
  log.Write("nowhere to go");
  log.Flush();  // returns: the writer gave up on the line
  EXPECT_FALSE(testing::PathExists(dir.Native("missing")));
}

}  // namespace
}  // namespace miren
