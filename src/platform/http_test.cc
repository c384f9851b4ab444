#include "platform/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/rate_budget.h"
#include "tests/support/files.h"
#include "tests/support/gzip_fixtures.h"
#include "tests/support/http_test_server.h"
#include "tests/support/system_errors.h"
#include "tests/support/tcp_listener.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using miren::testing::HttpBehaviour;
using miren::testing::TestHttpServer;
using namespace std::chrono_literals;

// A body whose bytes all differ from their neighbours, so a cut or a shifted
// copy never compares equal.
std::string PatternBody(size_t size) {
  // Neighbours differ by 131 or 132 modulo 256, so no two are equal: the bytes start 0, 131, 6.
  // The i / 251 term breaks the period of 256 that i * 131 alone would have: byte 256 is 1, not 0
  // again.
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
  return body;
}

// Options with a receive limit short enough for a test to wait out. The connect limit stays at two
// seconds, so only the receive limit differs between callers.
InternetOptions ShortTimeouts(std::chrono::milliseconds receive) {
  InternetOptions options;
  options.connectTimeoutMs = 2000;
  options.receiveTimeoutMs = static_cast<std::uint32_t>(receive.count());
  return options;
}

// The rules behind the table: backslashes become slashes, exactly one slash joins base and path,
// and an empty base or an empty path adds none. Encoding works on bytes, so the two UTF-8 bytes of
// an accented letter give two escapes, C3 A9 becoming %C3%A9. A space turns into %20 and a plus
// into %2B, so neither can be taken for the other.
TEST(BuildFileUrlTest, EncodesEveryByteOutsideTheSafeSet) {
  struct Case {
    const char* base;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"http://h/p", "data\\My File+1.bin", "http://h/p/data/My%20File%2B1.bin"},
      {"http://h/p/", "a\\b c.txt", "http://h/p/a/b%20c.txt"},
      {"http://h", "a/b/c.txt", "http://h/a/b/c.txt"},
      {"http://h", "x~y.z-w_v", "http://h/x~y.z-w_v"},
      {"http://h", "100%#?.txt", "http://h/100%25%23%3F.txt"},
      {"http://h", "caf\xc3\xa9.txt", "http://h/caf%C3%A9.txt"},
      {"http://h", "a=b&c;d:e@f", "http://h/a%3Db%26c%3Bd%3Ae%40f"},
      {"", "data\\a.txt", "data/a.txt"},
      {"", "", ""},
      {"http://h/", "", "http://h/"},
      // The base is taken as it is, never encoded.
      {"http://h/a b?x=1", "f", "http://h/a b?x=1/f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.path);
    EXPECT_EQ(BuildFileUrl(c.base, c.path), c.expected);
  }
  // The explicit length of 3 keeps the zero byte and the b after it; a plain C string would end
  // after the a.
  EXPECT_EQ(BuildFileUrl("http://h", std::string_view("a\0b", 3)), "http://h/a%00b");
}

TEST(UrlWithoutUserInfoTest, DropsOnlyTheUserInformation) {
  const struct {
    const char* url;
    const char* shown;
  } cases[] = {
      {"http://user:secret@host/p", "http://host/p"},
      {"https://user@host:8443/a/b?q=1", "https://host:8443/a/b?q=1"},
      {"http://a@b:pa@ss@host", "http://host"},
      {"http://host/p@q", "http://host/p@q"},  // an '@' in the path stays
      {"http://host?x=a@b", "http://host?x=a@b"},
      {"http://host/", "http://host/"},
      {"no scheme@host", "no scheme@host"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlWithoutUserInfo(c.url), c.shown);
  }
}

// GoogleTest builds a fresh fixture for each test, so bodies and behaviours set on the server in
// one test never reach the next.
class HttpTest : public ::testing::Test {
 protected:
  // Must stay declared before server_, whose initialiser reads its path. Destruction runs the
  // other way round, so the server is gone before its folder is.
  miren::testing::ScopedTempDir folder_;
  TestHttpServer server_{folder_.path()};
};

TEST_F(HttpTest, FetchesAServedFileWhole) {
  const std::string body = PatternBody(300000);
  // The body is stored under the decoded path while the client asks for /data/a%20b%2Bc.bin, so
  // the fetch works only if the escapes decode back to the same name.
  server_.SetBody("/data/a b+c.bin", body);
  std::string fetched;
  std::string error;
  ASSERT_TRUE(HttpGetToString(BuildFileUrl(server_.BaseUrl(), "data\\a b+c.bin"), &fetched, &error))
      << error;
  EXPECT_EQ(fetched, body);
  EXPECT_EQ(error, "");
}

TEST_F(HttpTest, SendsTheUserAgentAndBypassesCaches) {
  server_.SetBody("/m.txt", "x");
  std::string body;
  std::string error;
  ASSERT_TRUE(HttpGetToString(server_.Url("/m.txt"), &body, &error)) << error;
  // What the server recorded of the request, so these are the headers that really arrived. The
  // record is tested before use because it may be absent, and its header names are looked up in
  // lower case.
  const auto request = server_.LastRequest("/m.txt");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->headers.at("user-agent"), "TarvMirenLauncher/1.0");
  EXPECT_EQ(request->headers.at("cache-control"), "no-cache");
  EXPECT_EQ(request->headers.at("pragma"), "no-cache");
}

TEST_F(HttpTest, ImmutableContentAsksNoCacheToStandAside) {
  server_.SetBody("/delta-store/chunks/ab/abcd", "chunk");
  InternetHandle internet = OpenInternetHandle();
  ASSERT_TRUE(internet);
  RequestOptions options;
  options.cacheable = true;
  std::string error;
  RequestHandle request =
      OpenUrlChecked(*internet, server_.Url("/delta-store/chunks/ab/abcd"), options, &error);
  ASSERT_TRUE(request) << error;
  std::string body;
  ASSERT_TRUE(ReadBodyToString(*request, "chunk", &body, &error)) << error;
  const auto seen = server_.LastRequest("/delta-store/chunks/ab/abcd");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->headers.count("cache-control"), 0u);
  EXPECT_EQ(seen->headers.count("pragma"), 0u);
  EXPECT_EQ(seen->headers.at("user-agent"), "TarvMirenLauncher/1.0");
}

// Every body byte is paid for: the budget's clock moves only when a reader
// waits, so the waits add up to what the rate asks for, without real time.
TEST_F(HttpTest, EveryBodyByteIsSpentFromTheSessionsRateBudget) {
  const std::string body = PatternBody(1000000);
  server_.SetBody("/big.bin", body);
  RateBudget::Clock::time_point now{};
  RateBudget::Clock::duration waited{};
  RateBudget budget(100000, {[&] { return now; },
                             [&](RateBudget::Clock::duration d) {
                               now += d;
                               waited += d;
                             }});
  InternetOptions options;
  options.rate = &budget;
  std::string fetched;
  std::string error;
  ASSERT_TRUE(HttpGetToString(server_.Url("/big.bin"), options, &fetched, &error)) << error;
  EXPECT_EQ(fetched, body);
  // Ten seconds' worth, less the quarter second the bucket starts with.
  EXPECT_NEAR(std::chrono::duration<double>(waited).count(), 9.75, 0.05);
}

TEST_F(HttpTest, OnlyASessionThatAsksForCompressionGetsTheAnswerDecoded) {
  // The compressed "a" is longer than the text: no announced length may
  // be held against the decoded one.
  HttpBehaviour gzip;
  gzip.contentEncoding = "gzip";
  server_.SetBody("/m.txt", miren::testing::GzipOfA());
  server_.SetBehaviour("/m.txt", gzip);
  const struct {
    bool acceptCompressed;
    std::string body;
  } cases[] = {{true, "a"}, {false, miren::testing::GzipOfA()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.acceptCompressed);
    InternetOptions options;
    options.acceptCompressed = c.acceptCompressed;
    std::string body;
    std::string error;
    ASSERT_TRUE(HttpGetToString(server_.Url("/m.txt"), options, &body, &error)) << error;
    EXPECT_EQ(body, c.body);
    const auto request = server_.LastRequest("/m.txt");
    ASSERT_TRUE(request);
    const auto asked = request->headers.find("accept-encoding");
    if (c.acceptCompressed) {
      ASSERT_NE(asked, request->headers.end());
      EXPECT_NE(asked->second.find("gzip"), std::string::npos) << asked->second;
    } else {
      EXPECT_EQ(asked, request->headers.end()) << asked->second;
    }
  }
}

TEST_F(HttpTest, ACompressedAnswerThatCannotBeDecodedFails) {
  HttpBehaviour gzip;
  gzip.contentEncoding = "gzip";
  server_.SetBody("/m.txt", "version 3\nnot compressed at all\n");
  server_.SetBehaviour("/m.txt", gzip);
  InternetOptions options;
  options.acceptCompressed = true;
  std::string body;
  std::string error;
  EXPECT_FALSE(HttpGetToString(server_.Url("/m.txt"), options, &body, &error));
  EXPECT_NE(error, "");
}

TEST_F(HttpTest, StatusesFromFourHundredFailWithTheStatusInTheText) {
  struct Case {
    int status;
    bool ok;
  };
  // 400 is the lowest status that fails. 204 and 304 are below it and count as successes with an
  // empty body.
  const Case cases[] = {{404, false}, {500, false}, {400, false}, {403, false},
                        {204, true},  {304, true},  {200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    HttpBehaviour behaviour;
    behaviour.status = c.status;
    server_.SetBehaviour("/s", behaviour);
    const std::string url = server_.Url("/s");
    // Starts non-empty, so the check for an empty body shows that the call clears old contents on
    // failure as well as on success.
    std::string body = "stale";
    std::string error;
    EXPECT_EQ(HttpGetToString(url, &body, &error), c.ok);
    EXPECT_EQ(body, "");
    EXPECT_EQ(error, c.ok ? "" : url + " returned HTTP " + std::to_string(c.status));
  }
}

// A 404 at the open gives a null request, so there is nothing to read from. The exact comparison
// also shows that the text sent with the status does not end up in the error.
TEST_F(HttpTest, AnErrorStatusClosesTheRequestAndKeepsTheBody) {
  HttpBehaviour behaviour;
  behaviour.status = 404;
  behaviour.statusBody = "not here";
  server_.SetBehaviour("/missing", behaviour);
  InternetHandle internet = OpenInternetHandle();
  ASSERT_TRUE(internet);
  std::string error;
  EXPECT_EQ(OpenUrlChecked(*internet, server_.Url("/missing"), &error), nullptr);
  EXPECT_EQ(error, server_.Url("/missing") + " returned HTTP 404");
}

TEST_F(HttpTest, AnEmptyBodyIsAnEmptySuccess) {
  server_.SetBody("/empty", "");
  // The old contents must be replaced even though no byte arrives to overwrite them.
  std::string body = "stale";
  std::string error;
  EXPECT_TRUE(HttpGetToString(server_.Url("/empty"), &body, &error));
  EXPECT_EQ(body, "");
  EXPECT_EQ(error, "");
}

TEST_F(HttpTest, ABodyAtTheCapIsReadWholeAndALongerOneIsCutAfterTheCrossingChunk) {
  const std::string exact = PatternBody(kMaxBodyBytes);
  server_.SetBody("/exact", exact);
  std::string body;
  std::string error;
  ASSERT_TRUE(HttpGetToString(server_.Url("/exact"), &body, &error)) << error;
  EXPECT_EQ(body.size(), kMaxBodyBytes);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both bodies, which EXPECT_EQ would
  // do.
  EXPECT_TRUE(body == exact);

  const std::string longer = PatternBody(kMaxBodyBytes + 1000000);
  server_.SetBody("/longer", longer);
  ASSERT_TRUE(HttpGetToString(server_.Url("/longer"), &body, &error)) << error;
  // The chunk that crosses the cap is kept whole, so the size ends above the cap by at most one
  // chunk. The cut is reported as success: a caller that must notice it has to look at the size.
  EXPECT_GT(body.size(), kMaxBodyBytes);
  EXPECT_LE(body.size(), kMaxBodyBytes + kHttpReadChunkBytes);
  EXPECT_TRUE(longer.compare(0, body.size(), body) == 0);
}

TEST(HttpConnectTest, ARefusedConnectionNamesTheUrlAndTheErrorCode) {
  std::string url;
  {
    TestHttpServer server;
    url = server.Url("/manifest.txt");
  }  // nothing listens on the port any more
  std::string body;
  std::string error;
  EXPECT_FALSE(HttpGetToString(url, &body, &error));
  EXPECT_EQ(error, "cannot open " + url + " (error " +
                       std::to_string(miren::testing::kRefusedConnectionError) +
                       miren::testing::ErrorWordsSuffix(miren::testing::kRefusedConnectionError) +
                       ")");
}

TEST(HttpConnectTest, AnUnsupportedSchemeCannotBeOpened) {
  std::string body;
  std::string error;
  EXPECT_FALSE(HttpGetToString("file:///etc/hostname", &body, &error));
  EXPECT_EQ(error, "cannot open file:///etc/hostname (error " +
                       std::to_string(miren::testing::kUnsupportedSchemeError) +
                       miren::testing::ErrorWordsSuffix(miren::testing::kUnsupportedSchemeError) +
                       ")");
}

TEST_F(HttpTest, RedirectsAreFollowedButNeverToAnotherScheme) {
  server_.SetBody("/new.txt", "moved here");
  HttpBehaviour hop;
  // A Location without scheme and host is resolved against the URL that was asked for. The counts
  // below show one request for each of the two paths, so the hop is neither repeated nor skipped.
  hop.redirectTo = "/new.txt";
  server_.SetBehaviour("/old.txt", hop);
  std::string body;
  std::string error;
  ASSERT_TRUE(HttpGetToString(server_.Url("/old.txt"), &body, &error)) << error;
  EXPECT_EQ(body, "moved here");
  EXPECT_EQ(server_.RequestCount("/old.txt"), 1);
  EXPECT_EQ(server_.RequestCount("/new.txt"), 1);

  HttpBehaviour toFile;
  toFile.redirectTo = "file:///etc/hostname";
  server_.SetBehaviour("/escape", toFile);
  // The body still holds "moved here" from the fetch above, so finding it empty shows both that
  // nothing of the local file was read and that old contents were cleared.
  EXPECT_FALSE(HttpGetToString(server_.Url("/escape"), &body, &error));
  EXPECT_EQ(body, "");
}

TEST_F(HttpTest, HeadersAreThoseOfTheFinalResponse) {
  server_.SetBody("/new.txt", "moved here");
  HttpBehaviour hop;
  hop.redirectTo = "/new.txt";
  server_.SetBehaviour("/old.txt", hop);
  auto session = OpenInternetHandle();
  std::string error;
  RequestHandle request = OpenUrlChecked(*session, server_.Url("/old.txt"), &error);
  ASSERT_TRUE(request) << error;
  std::string value;
  ASSERT_TRUE(request->QueryHeader("content-LENGTH", &value));
  EXPECT_EQ(value, "10");
  // The redirect's own Location does not leak into the answer it led to.
  EXPECT_FALSE(request->QueryHeader("Location", &value));
  EXPECT_FALSE(request->QueryHeader("Last-Modified", &value));
}

TEST_F(HttpTest, ErrorTextsNeverShowTheUserInformation) {
  HttpBehaviour cut;
  cut.truncateAt = 10;
  cut.truncateKeepsLength = true;
  server_.SetBody("/cut", PatternBody(1000));
  server_.SetBehaviour("/cut", cut);
  const std::string withUser = "http://player:s3cret@127.0.0.1:" + std::to_string(server_.port());
  const std::string shown = server_.BaseUrl();
  const miren::testing::RefusingPort refusing;
  const int closedPort = refusing.port();
  const struct {
    std::string url;
    std::string error;
  } cases[] = {
      {withUser + "/missing", shown + "/missing returned HTTP 404"},
      {withUser + "/cut", "download interrupted: " + shown + "/cut"},
      {"http://player:s3cret@127.0.0.1:" + std::to_string(closedPort) + "/x",
       "cannot open http://127.0.0.1:" + std::to_string(closedPort) + "/x (error 7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    std::string body;
    std::string error;
    EXPECT_FALSE(HttpGetToString(c.url, &body, &error));
    EXPECT_EQ(error, c.error);
  }
  // The user information still reaches the server.
  ASSERT_TRUE(server_.LastRequest("/missing"));
  EXPECT_EQ(server_.LastRequest("/missing")->headers["authorization"],
            "Basic cGxheWVyOnMzY3JldA==");
}

TEST_F(HttpTest, ARedirectToAMissingFileReportsTheFinalStatus) {
  HttpBehaviour hop;
  hop.redirectTo = "/nowhere";
  server_.SetBehaviour("/start", hop);
  std::string body;
  std::string error;
  EXPECT_FALSE(HttpGetToString(server_.Url("/start"), &body, &error));
  // The status is that of the last answer, but the URL in the text is the one the caller passed,
  // /start and not /nowhere.
  EXPECT_EQ(error, server_.Url("/start") + " returned HTTP 404");
}

TEST_F(HttpTest, EveryRedirectThatIsFollowedIsCheckedAtItsFinalStatus) {
  // Any 3xx answer that names a Location is followed, so only the answer at
  // its end may be checked and read.
  server_.SetBody("/there.txt", "arrived");
  // 304 is left out: the status test above expects it to be a success with an empty body. The
  // codes without a common meaning are here to show that following depends on the Location and not
  // on a list of known codes.
  for (int status : {300, 301, 302, 303, 305, 306, 307, 308, 309}) {
    SCOPED_TRACE(status);
    HttpBehaviour toMissing;
    toMissing.redirectTo = "/nowhere";
    toMissing.redirectStatus = status;
    server_.SetBehaviour("/lost", toMissing);
    std::string body;
    std::string error;
    EXPECT_FALSE(HttpGetToString(server_.Url("/lost"), &body, &error)) << body;
    EXPECT_EQ(error, server_.Url("/lost") + " returned HTTP 404");

    // Despite its name this leads to a path of the server, not to a file: URL.
    HttpBehaviour toFile;
    toFile.redirectTo = "/there.txt";
    toFile.redirectStatus = status;
    server_.SetBehaviour("/moved", toFile);
    // Still holds the 404 text of the first half, which would otherwise mislead in the failure
    // message below.
    error.clear();
    ASSERT_TRUE(HttpGetToString(server_.Url("/moved"), &body, &error)) << error;
    EXPECT_EQ(body, "arrived");
  }
}

TEST_F(HttpTest, ABodyCutShortOfItsAnnouncedLengthIsAnInterruption) {
  server_.SetBody("/cut", PatternBody(200000));
  HttpBehaviour behaviour;
  behaviour.truncateAt = 70000;
  // The header goes on announcing 200000 bytes while only 70000 are sent. That difference is how
  // the client can tell a broken transfer from a finished one.
  behaviour.truncateKeepsLength = true;
  server_.SetBehaviour("/cut", behaviour);
  std::string body;
  std::string error;
  EXPECT_FALSE(HttpGetToString(server_.Url("/cut"), &body, &error));
  EXPECT_EQ(error, "download interrupted: " + server_.Url("/cut"));
}

TEST_F(HttpTest, ABodyCutWithAMatchingLengthArrivesAsSent) {
  const std::string full = PatternBody(200000);
  server_.SetBody("/short", full);
  HttpBehaviour behaviour;
  // Without truncateKeepsLength the announced length is 70000 too, so the client cannot see that
  // anything is absent and reports success. Finding such a cut needs knowledge from outside HTTP,
  // such as an expected size.
  behaviour.truncateAt = 70000;
  server_.SetBehaviour("/short", behaviour);
  std::string body;
  std::string error;
  ASSERT_TRUE(HttpGetToString(server_.Url("/short"), &body, &error)) << error;
  EXPECT_TRUE(body == full.substr(0, 70000));
}

TEST_F(HttpTest, AStalledBodyFailsAfterTheReceiveTimeout) {
  server_.SetBody("/stall", PatternBody(100000));
  HttpBehaviour behaviour;
  // Far longer than the 700 ms limit, so the client's time-out ends the read and not the server
  // going on.
  behaviour.stall = 60s;
  behaviour.stallAfterBytes = 30000;
  server_.SetBehaviour("/stall", behaviour);
  InternetHandle internet = OpenInternetHandle(ShortTimeouts(700ms));
  ASSERT_TRUE(internet);
  const std::string url = server_.Url("/stall");
  std::string error;
  RequestHandle request = OpenUrlChecked(*internet, url, &error);
  ASSERT_TRUE(request) << error;
  // Taken after the open, which succeeds because the headers do arrive; only the wait for the body
  // is measured.
  const auto start = std::chrono::steady_clock::now();
  std::string body;
  EXPECT_FALSE(ReadBodyToString(*request, url, &body, &error));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 700ms);
  EXPECT_EQ(error, "download interrupted: " + url);
  // The bytes received before the stall stay in the body although the call fails, so a caller must
  // go by the result and not by whether the body is empty.
  EXPECT_EQ(body.size(), 30000u);
}

TEST_F(HttpTest, HeadersThatNeverComeFailTheOpenWithATimeout) {
  HttpBehaviour behaviour;
  behaviour.stall = 60s;
  server_.SetBehaviour("/silent", behaviour);
  InternetHandle internet = OpenInternetHandle(ShortTimeouts(500ms));
  ASSERT_TRUE(internet);
  std::string error;
  EXPECT_EQ(OpenUrlChecked(*internet, server_.Url("/silent"), &error), nullptr);
  EXPECT_EQ(error, "cannot open " + server_.Url("/silent") + " (error " +
                       std::to_string(miren::testing::kTimedOutError) + ": timed out)");
}

// The one-shot fetch honours its session's receive time-out; the default's
// 20 s stands in the test below, without waiting for them.
TEST_F(HttpTest, TheReceiveTimeoutEndsAStalledOneShotFetch) {
  server_.SetBody("/stall", PatternBody(50000));
  HttpBehaviour behaviour;
  behaviour.stall = 120s;
  behaviour.stallAfterBytes = 10000;
  server_.SetBehaviour("/stall", behaviour);
  const auto start = std::chrono::steady_clock::now();
  std::string body;
  std::string error;
  EXPECT_FALSE(HttpGetToString(server_.Url("/stall"), ShortTimeouts(300ms), &body, &error));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_EQ(error, "download interrupted: " + server_.Url("/stall"));
}

TEST(HttpDefaultsTest, ASessionWaitsEightSecondsToConnectAndTwentyForBytes) {
  const InternetOptions defaults;
  EXPECT_EQ(defaults.connectTimeoutMs, 8000u);
  EXPECT_EQ(defaults.receiveTimeoutMs, 20000u);
}

TEST_F(HttpTest, ASlowButSteadyBodyIsNotATimeout) {
  const std::string full = PatternBody(40000);
  server_.SetBody("/slow", full);
  HttpBehaviour behaviour;
  // 40000 bytes in pieces of 2500 make 16 pieces. The limit of one second must be measured from
  // the last bytes received, because the transfer as a whole takes longer than that.
  behaviour.chunkBytes = 2500;
  // 2.4 s in all, over twice the time-out, with each gap far below it even on
  // a loaded machine.
  behaviour.chunkDelay = 150ms;
  server_.SetBehaviour("/slow", behaviour);
  InternetHandle internet = OpenInternetHandle(ShortTimeouts(1s));
  ASSERT_TRUE(internet);
  const std::string url = server_.Url("/slow");
  std::string error;
  RequestHandle request = OpenUrlChecked(*internet, url, &error);
  ASSERT_TRUE(request) << error;
  std::string body;
  EXPECT_TRUE(ReadBodyToString(*request, url, &body, &error)) << error;
  EXPECT_TRUE(body == full);
}

TEST_F(HttpTest, AReaderThatPausesDoesNotLoseBytes) {
  const std::string full = PatternBody(3000000);
  server_.SetBody("/big", full);
  InternetHandle internet = OpenInternetHandle(ShortTimeouts(2s));
  ASSERT_TRUE(internet);
  std::string error;
  RequestHandle request = OpenUrlChecked(*internet, server_.Url("/big"), &error);
  ASSERT_TRUE(request) << error;
  std::this_thread::sleep_for(300ms);  // the server fills every buffer meanwhile
  std::string body;
  char chunk[65536];
  // Reads by hand because ReadBodyToString leaves no room for pauses. A successful read of zero
  // bytes marks the end, and a read may return less than the buffer holds, so only the first `got`
  // bytes are appended.
  for (int reads = 0;; ++reads) {
    size_t got = 0;
    ASSERT_TRUE(request->Read(chunk, sizeof chunk, &got));
    if (got == 0) break;
    body.append(chunk, got);
    // Longer than the receive time-out in all: waiting for the reader is no stall.
    if (reads % 10 == 0) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(body == full);
}

TEST_F(HttpTest, ASessionKeepsItsConnectionForTheNextRequest) {
  server_.SetBody("/one", PatternBody(1000));
  server_.SetBody("/two", PatternBody(2000));
  InternetHandle internet = OpenInternetHandle();
  ASSERT_TRUE(internet);
  // Each body is read to its end before the next request, since an HTTP/1.1 connection can be used
  // again only once the previous response is complete.
  for (const char* path : {"/one", "/two"}) {
    std::string error;
    RequestHandle request = OpenUrlChecked(*internet, server_.Url(path), &error);
    ASSERT_TRUE(request) << error;
    std::string body;
    ASSERT_TRUE(ReadBodyToString(*request, server_.Url(path), &body, &error)) << error;
  }
  // The port is the client's end of the connection as the server saw it; the same number for both
  // requests means that one connection served them.
  EXPECT_EQ(server_.LastRequest("/one")->remotePort, server_.LastRequest("/two")->remotePort);
}

TEST_F(HttpTest, ARequestOutlivesItsSession) {
  const std::string full = PatternBody(500000);
  server_.SetBody("/f", full);
  // Declared outside the block so that it survives the session handle. With 500000 bytes to come,
  // part of the body may still be on its way when that handle goes, and the request must be able
  // to finish alone.
  RequestHandle request;
  {
    InternetHandle internet = OpenInternetHandle();
    ASSERT_TRUE(internet);
    std::string error;
    request = OpenUrlChecked(*internet, server_.Url("/f"), &error);
    ASSERT_TRUE(request) << error;
  }
  std::string body;
  std::string error;
  EXPECT_TRUE(ReadBodyToString(*request, server_.Url("/f"), &body, &error)) << error;
  EXPECT_TRUE(body == full);
}

TEST_F(HttpTest, TwoOpenRequestsOfOneSessionEachSeeTheirOwnEnd) {
  // Reading one request drives the other too; the end of the other must
  // still reach it, whichever of the two is read first.
  const std::string first = PatternBody(3000);
  const std::string second = PatternBody(5000);
  server_.SetBody("/first", first);
  server_.SetBody("/second", second);
  HttpBehaviour trickle;  // each body takes several reads to arrive
  trickle.chunkBytes = 1000;
  trickle.chunkDelay = 50ms;
  server_.SetBehaviour("/first", trickle);
  server_.SetBehaviour("/second", trickle);
  // The bodies have different lengths, three pieces against five, so they end at different times.
  // Both reading orders are tried: one lets the other request end while it is not being read. If
  // that end were lost, the late read would run into the time-out and fail.
  for (bool readFirstOpenedFirst : {true, false}) {
    SCOPED_TRACE(readFirstOpenedFirst);
    InternetHandle internet = OpenInternetHandle(ShortTimeouts(1500ms));
    ASSERT_TRUE(internet);
    std::string error;
    RequestHandle a = OpenUrlChecked(*internet, server_.Url("/first"), &error);
    ASSERT_TRUE(a) << error;
    RequestHandle b = OpenUrlChecked(*internet, server_.Url("/second"), &error);
    ASSERT_TRUE(b) << error;
    HttpRequest& readEarly = readFirstOpenedFirst ? *a : *b;
    HttpRequest& readLate = readFirstOpenedFirst ? *b : *a;
    std::string early;
    std::string late;
    // The labels stand where the URL normally goes; it is used for the error text, so a failure
    // names the read that broke.
    EXPECT_TRUE(ReadBodyToString(readEarly, "early", &early, &error)) << error;
    EXPECT_TRUE(ReadBodyToString(readLate, "late", &late, &error)) << error;
    EXPECT_TRUE(early == (readFirstOpenedFirst ? first : second));
    EXPECT_TRUE(late == (readFirstOpenedFirst ? second : first));
  }
}

TEST_F(HttpTest, RequestsSentAheadAreAnsweredWholeInAnyOrder) {
  // Bodies past the bound a transfer buffers ahead of its reader, so sent
  // requests pause and go on while others are read.
  const std::vector<std::string> bodies = {PatternBody(700000), PatternBody(1), PatternBody(0),
                                           PatternBody(300000)};
  for (size_t i = 0; i < bodies.size(); ++i) server_.SetBody("/f" + std::to_string(i), bodies[i]);
  InternetHandle internet = OpenInternetHandle(ShortTimeouts(5000ms));
  ASSERT_TRUE(internet);
  std::vector<SentHandle> sent;
  for (size_t i = 0; i < bodies.size(); ++i) {
    sent.push_back(internet->SendUrl(server_.Url("/f" + std::to_string(i)), RequestOptions{}));
  }
  SentHandle missing = internet->SendUrl(server_.Url("/missing"), RequestOptions{});
  SentHandle dropped = internet->SendUrl(server_.Url("/f0"), RequestOptions{});
  dropped.reset();  // abandoned unread: the session carries on without it

  std::string error;
  EXPECT_FALSE(OpenUrlChecked(*internet, std::move(missing), &error));
  EXPECT_EQ(error, server_.Url("/missing") + " returned HTTP 404");
  for (size_t i = bodies.size(); i-- > 0;) {
    SCOPED_TRACE(i);
    RequestHandle request = OpenUrlChecked(*internet, std::move(sent[i]), &error);
    ASSERT_TRUE(request) << error;
    std::string body;
    ASSERT_TRUE(ReadBodyToString(*request, "body", &body, &error)) << error;
    EXPECT_TRUE(body == bodies[i]) << body.size();
  }
  std::string again;
  EXPECT_TRUE(HttpGetToString(server_.Url("/f1"), &again, &error)) << error;
  EXPECT_EQ(again, bodies[1]);
}

TEST_F(HttpTest, ServesFilesOfItsFolderAndNothingAboveIt) {
  // No SetBody here: a path without a registered body is looked up in the folder given to the
  // server.
  miren::testing::WriteTestFile(folder_.path(), "served.txt", "from disk");
  std::string body;
  std::string error;
  ASSERT_TRUE(HttpGetToString(server_.Url("/served.txt"), &body, &error)) << error;
  EXPECT_EQ(body, "from disk");
  // %2e%2e is the escaped form of "..", so the path would climb out of the folder if the server
  // decoded it and followed it.
  EXPECT_FALSE(HttpGetToString(server_.Url("/%2e%2e/etc/hostname"), &body, &error));
}

TEST(TestHttpServerTest, StopsPromptlyWithARequestStalled) {
  auto server = std::make_unique<TestHttpServer>();
  server->SetBody("/s", "x");
  HttpBehaviour behaviour;
  behaviour.stall = 120s;
  server->SetBehaviour("/s", behaviour);
  // The URL is copied into the thread, which therefore never touches the server object while it is
  // being destroyed. The outcome of the fetch is ignored, as only the time of the stop matters.
  std::thread client([url = server->Url("/s")] {
    std::string body;
    std::string error;
    HttpGetToString(url, &body, &error);
  });
  while (server->RequestCount("/s") == 0) std::this_thread::sleep_for(10ms);
  const auto start = std::chrono::steady_clock::now();
  server.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // Must come before the thread object is destroyed, because destroying a joinable std::thread
  // ends the program.
  client.join();
}

// Sets the rate floor for the sessions a test opens, and puts it back.
class ScopedRateFloor {
 public:
  explicit ScopedRateFloor(TransferRateFloor floor) : saved_(CurrentTransferRateFloor()) {
    SetTransferRateFloor(floor);
  }
  ~ScopedRateFloor() { SetTransferRateFloor(saved_); }

 private:
  TransferRateFloor saved_;
};

// One byte every few milliseconds never trips the receive time-out; over a
// whole window below the floor, the transfer fails as a time-out would. A
// transfer above the floor is left alone.
TEST_F(HttpTest, ATransferBelowTheRateFloorFailsLikeATimeout) {
  server_.SetBody("/dribble", PatternBody(4000));
  HttpBehaviour dribble;
  dribble.chunkBytes = 1;
  dribble.chunkDelay = 5ms;  // about 200 bytes a second, 20 s for the body
  server_.SetBehaviour("/dribble", dribble);
  const std::string steadyBody = PatternBody(60000);
  server_.SetBody("/steady", steadyBody);
  HttpBehaviour steady;
  steady.chunkBytes = 2000;
  steady.chunkDelay = 5ms;  // hundreds of kilobytes a second
  server_.SetBehaviour("/steady", steady);

  const ScopedRateFloor floor({1024, 300});
  std::string body;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(HttpGetToString(server_.Url("/dribble"), &body, &error));
  EXPECT_EQ(error, "download interrupted: " + server_.Url("/dribble"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "the whole body was waited for";
  ASSERT_TRUE(HttpGetToString(server_.Url("/steady"), &body, &error)) << error;
  EXPECT_EQ(body, steadyBody);
}

// A cancel breaks off a read that waits for bytes which do not come, long
// before the receive time-out; a session without the flag is not touched.
TEST_F(HttpTest, ACancelBreaksOffAWaitingRead) {
  server_.SetBody("/stall", PatternBody(100000));
  HttpBehaviour stalled;
  stalled.stall = 60s;
  stalled.stallAfterBytes = 1000;
  server_.SetBehaviour("/stall", stalled);
  std::atomic<std::int32_t> cancel{0};
  InternetOptions options = ShortTimeouts(30s);
  options.cancel = &cancel;
  InternetHandle internet = OpenInternetHandle(options);
  ASSERT_TRUE(internet);
  std::string error;
  RequestHandle request = OpenUrlChecked(*internet, server_.Url("/stall"), &error);
  ASSERT_TRUE(request) << error;
  std::vector<char> buffer(65536);
  std::size_t got = 0;
  std::size_t received = 0;
  while (received < 1000) {
    ASSERT_TRUE(request->Read(buffer.data(), buffer.size(), &got));
    ASSERT_GT(got, 0u);
    received += got;
  }
  std::chrono::steady_clock::time_point cancelledAt;
  std::thread canceller([&] {
    std::this_thread::sleep_for(100ms);  // the read below is waiting by then
    cancelledAt = std::chrono::steady_clock::now();
    cancel.store(1);
  });
  EXPECT_FALSE(request->Read(buffer.data(), buffer.size(), &got));
  const auto returnedAt = std::chrono::steady_clock::now();
  canceller.join();
  EXPECT_LT(returnedAt - cancelledAt, 5s) << "the read waited for the time-out";
  std::printf(
      "read returned %lld ms after the cancel\n",
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(returnedAt - cancelledAt).count()));
  // A new open on the cancelled session gives up at once too.
  EXPECT_FALSE(OpenUrlChecked(*internet, server_.Url("/stall"), &error));
}

}  // namespace
}  // namespace miren::platform
