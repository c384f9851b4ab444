#include "app/terminal_progress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace miren {
namespace {

PatchProgress Progress(bool checking, std::int32_t index, std::int32_t total,
                       std::uint64_t bytesDone = 0, std::uint64_t bytesTotal = 0) {
  PatchProgress progress;
  progress.checking = checking;
  progress.index = index;
  progress.total = total;
  progress.bytesDone = bytesDone;
  progress.bytesTotal = bytesTotal;
  return progress;
}

constexpr std::uint64_t kMiB = 1024 * 1024;

TEST(TerminalProgressTest, DownloadLinesShowBytesRateFileAndTimeLeft) {
  const struct {
    PatchProgress progress;
    std::uint64_t elapsedMs;
    const char* line;
  } cases[] = {
      {Progress(false, 1, 8, 0, 80 * kMiB), 0, "0.0 / 80.0 MiB, file 1 / 8"},
      {Progress(false, 1, 8, 0, 80 * kMiB), 900, "0.0 / 80.0 MiB, file 1 / 8"},
      {Progress(false, 3, 8, 20 * kMiB, 80 * kMiB), 4000,
       "20.0 / 80.0 MiB, 5.0 MiB/s, file 3 / 8, 0:12 left"},
      {Progress(false, 2, 2, 512 * 1024, 1536 * 1024), 250,
       "0.5 / 1.5 MiB, 2.0 MiB/s, file 2 / 2, 0:01 left"},
      {Progress(false, 8, 8, 80 * kMiB, 80 * kMiB), 16000,
       "80.0 / 80.0 MiB, 5.0 MiB/s, file 8 / 8, 0:00 left"},
      {Progress(false, 1, 1, 1 * kMiB, 3601 * kMiB), 1000,
       "1.0 / 3601.0 MiB, 1.0 MiB/s, file 1 / 1, 60:00 left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FormatDownloadLine(c.progress, c.elapsedMs), c.line);
  }
  EXPECT_EQ(FormatCheckingLine(12, 300), "checking 12 / 300");
}

TEST(TerminalProgressTest, TheSummarySaysWhatTheRunDid) {
  EXPECT_EQ(FormatPatchNowSummary(true, 1042, 3, "", 5300),
            "up to date: version 1042, 3 files downloaded in 5.3 s");
  EXPECT_EQ(FormatPatchNowSummary(true, 7, 1, "", 49),
            "up to date: version 7, 1 file downloaded in 0.0 s");
  EXPECT_EQ(FormatPatchNowSummary(true, 7, 0, "", 1000),
            "up to date: version 7, 0 files downloaded in 1.0 s");
  EXPECT_EQ(FormatPatchNowSummary(false, 7, 2, "update cancelled", 1000),
            "failed: update cancelled");
  EXPECT_EQ(FormatTransferSummary(3 * 1024 * 1024 / 2, 180 * 1024 * 1024),
            "fetched 1.5 MiB from the server, reused 180.0 MiB of files on disk");
}

class Screen {
 public:
  TerminalProgress::Writer Writer() {
    return [this](std::string_view text) { writes_.emplace_back(text); };
  }
  TerminalProgress::Clock Clock() {
    return [this] { return now_; };
  }
  void Advance(std::uint64_t ms) { now_ += ms; }
  const std::vector<std::string>& writes() const { return writes_; }

 private:
  std::vector<std::string> writes_;
  std::uint64_t now_ = 1000;
};

bool Post(TerminalProgress& terminal, const PatchProgress& progress) {
  Message message;
  message.id = kMsgPatchProgress;
  message.record = std::make_unique<PatchProgress>(progress);
  return terminal.Post(std::move(message));
}

TEST(TerminalProgressTest, RedrawsOneLineAtMostTenTimesASecond) {
  Screen screen;
  TerminalProgress terminal(screen.Writer(), screen.Clock());
  // 300 files checked in 150 ms, then 2 s of download messages every 20 ms.
  for (int i = 1; i <= 300; ++i) {
    EXPECT_TRUE(Post(terminal, Progress(true, i, 300)));
    if (i % 2 == 0) screen.Advance(1);
  }
  for (int step = 0; step <= 100; ++step) {
    Post(terminal,
         Progress(false, 1 + step / 20, 6, static_cast<std::uint64_t>(step) * kMiB, 100 * kMiB));
    screen.Advance(20);
  }
  terminal.Finish("up to date: version 2, 6 files downloaded in 2.2 s");

  const std::vector<std::string>& writes = screen.writes();
  ASSERT_GE(writes.size(), 4u);
  EXPECT_EQ(writes.front(), "\rchecking 1 / 300\x1b[K");
  // The download phase shows from its first message on.
  EXPECT_EQ(writes[2], "\r0.0 / 100.0 MiB, file 1 / 6\x1b[K");
  EXPECT_EQ(writes.back(), "\rup to date: version 2, 6 files downloaded in 2.2 s\x1b[K\n");
  // 2.15 s of messages: two check lines, the opening download line, then one
  // per 100 ms.
  EXPECT_LE(writes.size(), 2u + 1u + 20u + 1u);
  EXPECT_GE(writes.size(), 2u + 1u + 19u + 1u);
  for (size_t i = 0; i + 1 < writes.size(); ++i) {
    EXPECT_EQ(writes[i].find('\n'), std::string::npos) << "only the summary ends the line";
  }
}

TEST(TerminalProgressTest, TakesProgressOnly) {
  Screen screen;
  TerminalProgress terminal(screen.Writer(), screen.Clock());
  Message other;
  other.id = kMsgPatchFinished;
  other.record = std::make_unique<PatchResult>();
  EXPECT_FALSE(terminal.Post(std::move(other)));
  EXPECT_TRUE(screen.writes().empty());
}

}  // namespace
}  // namespace miren
