#include "app/patch_now_mode.h"

#include <gtest/gtest.h>

namespace miren {
namespace {

TEST(ParseWorkerCountArgumentTest, ReadsLeadingDecimalDigits) {
  const struct {
    const char* argument;
    std::int32_t count;
  } cases[] = {
      {"16", 16},
      {"100", 100},
      {"0", 0},
      {"abc", 0},
      {"", 0},
      {"-3", -3},
      {"+7", 7},
      {"12abc", 12},
      {"8 9", 8},
      {"\"8\"", 0},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(ParseWorkerCountArgument(c.argument), c.count);
  }
}

TEST(FormatPatchNowReportTest, WritesNineLinesWithTheClampedThreadCountThenTheBytes) {
  PatchNowReport report;
  report.success = true;
  report.threads = 100;
  report.manifestFiles = 12;
  report.elapsedMs = 4294967295u;
  report.result.version = -4;
  report.result.needed = 3;
  report.result.downloaded = 2;
  report.result.pruned = 1;
  report.result.bytesFetched = 5000000000ull;
  report.result.bytesReused = 7;
  const std::vector<std::string> expected = {
      "result ok", "threads 64",    "version -4", "manifest_files 12",  "needed 3", "downloaded 2",
      "pruned 1",  "ms 4294967295", "error ",     "fetched 5000000000", "reused 7",
  };
  EXPECT_EQ(FormatPatchNowReport(report), expected);

  report.success = false;
  report.threads = 0;
  report.error = "bad manifest";
  const std::vector<std::string> lines = FormatPatchNowReport(report);
  EXPECT_EQ(lines[0], "result failed");
  EXPECT_EQ(lines[1], "threads 1");
  EXPECT_EQ(lines[8], "error bad manifest");
}

}  // namespace
}  // namespace miren
