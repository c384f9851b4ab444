#include <gtest/gtest.h>

#include "platform/http.h"
#include "tests/support/http_test_server.h"

namespace miren::platform {
namespace {

TEST(HttpWinInetTest, SendsTheLaunchersUserAgent) {
  miren::testing::TestHttpServer server;
  server.SetBody("/m.txt", "x");
  std::string body;
  std::string error;
  ASSERT_TRUE(HttpGetToString(server.Url("/m.txt"), &body, &error)) << error;
  EXPECT_EQ(body, "x");
  const auto request = server.LastRequest("/m.txt");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->headers.at("user-agent"), "TarvMirenLauncher/1.0");
}

// WinINet's numbers get the words of wininet.dll, others the system's; each
// on one line without a full stop, to sit inside "(error N: ...)".
TEST(HttpWinInetTest, ErrorNumbersComeWithTheSystemsWords) {
  for (std::uint32_t code : {12029u, 12002u, 12007u, 2u}) {
    SCOPED_TRACE(code);
    const std::string words = HttpErrorWords(code);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos) << words;
    EXPECT_NE(words.back(), '.');
    EXPECT_NE(words.back(), ' ');
  }
  EXPECT_NE(HttpErrorWords(12029), HttpErrorWords(12002));
  // A number no table holds has no words.
  EXPECT_EQ(HttpErrorWords(12999), "");
}

}  // namespace
}  // namespace miren::platform
