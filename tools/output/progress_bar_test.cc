#include "tools/output/progress_bar.h"

#include <gtest/gtest.h>

#include <sstream>

namespace miren::tools {
namespace {

TEST(FormatBytesTest, UsesBinaryUnits) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } kCases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {10485760, "10.0 MiB"},
      {1ULL << 40, "1.0 TiB"},
      {~0ULL, "16777216.0 TiB"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(FormatBytes(c.bytes), c.text);
  }
}

TEST(FormatProgressLineTest, ShowsFilesBytesAndRate) {
  EXPECT_EQ(FormatProgressLine(1, 4, 1048576, 2097152, 500),
            "[##########..........] 1/4 files  1.0 MiB / 2.0 MiB  2.0 MiB/s");
  // An empty release is complete at once; no time yet means no rate.
  EXPECT_EQ(FormatProgressLine(0, 0, 0, 0, 0), "[####################] 0/0 files  0 B / 0 B");
  EXPECT_LE(FormatProgressLine(~size_t{0}, ~size_t{0}, ~0ULL, ~0ULL, 1).size(), 79u);
}

TEST(ProgressBarTest, DrawsOnlyWhenEnabled) {
  std::ostringstream quiet;
  ProgressBar off(quiet, false, 2, 10);
  off.Update(1, 5);
  off.Finish();
  EXPECT_EQ(quiet.str(), "");

  std::ostringstream shown;
  ProgressBar on(shown, true, 2, 10);
  on.Update(1, 5);
  on.Update(2, 10);
  on.Finish();
  const std::string text = shown.str();
  EXPECT_EQ(text.front(), '\r');
  EXPECT_NE(text.find("2/2 files"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace miren::tools
