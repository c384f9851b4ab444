/*
 * Fetches one small body from the local test server through the client and checks that it arrives
 * and that the server recorded the launcher's User-Agent for it.
 */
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

}  // namespace
}  // namespace miren::platform
