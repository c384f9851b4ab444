#include "ui/main/open_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/desktop.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

// Installs a stand-in for the desktop opener that records each call as one
// line: the argument count, then every argument.
class OpenLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string script = dir_.Native("opener.sh");
    testing::WriteTestFile(dir_.path(), "opener.sh",
                           "#!/bin/sh\n"
                           "line=\"$#\"\n"
                           "for a in \"$@\"; do line=\"$line|$a\"; done\n"
                           "printf '%s\\n' \"$line\" >> \"" +
                               dir_.Native("calls.log") + "\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    platform::SetBrowserOpenerForTesting(script);
  }
  void TearDown() override { platform::SetBrowserOpenerForTesting(""); }

  // The recorded calls once `count` lines are there (bounded wait).
  std::string WaitForCalls(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string log;
    while (std::chrono::steady_clock::now() < deadline) {
      log = testing::PathExists(dir_.Native("calls.log"))
                ? testing::ReadTestFile(dir_.Native("calls.log"))
                : "";
      if (static_cast<size_t>(std::count(log.begin(), log.end(), '\n')) >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return log;
  }

  testing::ScopedTempDir dir_;
};

TEST_F(OpenLinkTest, OpensOnlyWebUrls) {
  for (const char* link : {"", "   ", "mailto:a@example.org", "file:///etc/passwd", "example.org",
                           "javascript:alert(1)"}) {
    SCOPED_TRACE(link);
    EXPECT_FALSE(OpenLink(link));
  }
  EXPECT_TRUE(OpenLink("HTTPS://Example.org/Upper"));
  // Only the web URL reached the opener, as stored (not lower-cased).
  EXPECT_EQ(WaitForCalls(1), "1|HTTPS://Example.org/Upper\n");
}

TEST_F(OpenLinkTest, HandsTheLinkOverAsOneArgumentWithoutAShell) {
  const std::string link = "https://example.org/?a=1&b=$(touch " + dir_.Native("pwned") +
                           ");`touch " + dir_.Native("pwned2") + "` 'q\" x|y";
  ASSERT_TRUE(OpenLink(link));
  EXPECT_EQ(WaitForCalls(1), "1|" + link + "\n");
  EXPECT_FALSE(testing::PathExists(dir_.Native("pwned")));
  EXPECT_FALSE(testing::PathExists(dir_.Native("pwned2")));
}

TEST_F(OpenLinkTest, NeverOpensALinkCutShortByANul) {
  EXPECT_FALSE(OpenLink(std::string_view("https://evil.example\0.miren.example/", 36)));
  ASSERT_TRUE(OpenLink("https://example.org/after"));
  EXPECT_EQ(WaitForCalls(1), "1|https://example.org/after\n");  // the first link never arrived
}

TEST_F(OpenLinkTest, ReportsAnOpenerThatCannotStart) {
  platform::SetBrowserOpenerForTesting(dir_.Native("no-such-opener"));
  EXPECT_FALSE(OpenLink("https://example.org/"));
}

}  // namespace
}  // namespace miren
