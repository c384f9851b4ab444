// HTTP behaviour of the Linux client alone: proxies from the environment and
// certificates from a PEM file of the test's own authority.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/http.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using miren::testing::HttpBehaviour;
using miren::testing::ScopedEnvironmentVariable;
using miren::testing::TestHttpServer;

// A proxy on loopback that answers every tunnel request with `answer` and
// then hangs up, so no tunnel ever carries a response of the server.
class OneAnswerProxy {
 public:
  explicit OneAnswerProxy(std::string answer) : answer_(std::move(answer)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(fd_, 4) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
    thread_ = std::thread([this] { Serve(); });
  }
  ~OneAnswerProxy() {
    shutdown(fd_, SHUT_RDWR);  // ends the blocked accept
    thread_.join();
    close(fd_);
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string FirstRequestLine() {
    std::lock_guard<std::mutex> lock(mutex_);
    return firstLine_;
  }

 private:
  void Serve() {
    for (;;) {
      const int client = accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      const timeval timeout{5, 0};
      setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (firstLine_.empty()) firstLine_ = request.substr(0, request.find("\r\n"));
      }
      send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
      close(client);
    }
  }

  std::string answer_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::string firstLine_;  // guarded by mutex_
};

TEST(HttpProxyTest, AnHttpsUrlThroughAProxyOpensOnlyWithTheServersResponse) {
  // The proxy's own answer to the tunnel request is no response of the
  // server: a refused tunnel, or one that closes before the server spoke,
  // fails the open instead of passing for a response without a status.
  const struct {
    const char* name;
    const char* answer;
  } cases[] = {
      {"tunnel refused", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"},
      {"tunnel closed", "HTTP/1.1 200 Connection established\r\n\r\n"},
  };
  const std::string url = "https://patch.example.invalid/manifest.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneAnswerProxy proxy(c.answer);
    const ScopedEnvironmentVariable httpsProxy("https_proxy", proxy.Url().c_str());
    const ScopedEnvironmentVariable noProxy("no_proxy", nullptr);
    const ScopedEnvironmentVariable noProxyUpper("NO_PROXY", nullptr);
    std::string body;
    std::string error;
    EXPECT_FALSE(HttpGetToString(url, &body, &error));
    EXPECT_EQ(error.rfind("cannot open " + url + " (error ", 0), 0u) << error;
    EXPECT_EQ(proxy.FirstRequestLine(), "CONNECT patch.example.invalid:443 HTTP/1.1");
  }
}

class HttpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(miren::testing::MakeTestCertificates(folder_.path(), &certificates_));
    secure_ = std::make_unique<TestHttpServer>("", &certificates_);
    trusting_.extraCaFile = certificates_.authority;
  }

  // Fetches with a session that trusts the test authority.
  bool Fetch(const std::string& url, std::string* body, std::string* error) {
    InternetHandle internet = OpenInternetHandle(trusting_);
    RequestHandle request = OpenUrlChecked(*internet, url, error);
    return request && ReadBodyToString(*request, url, body, error);
  }

  miren::testing::ScopedTempDir folder_;
  miren::testing::TestCertificates certificates_;
  std::unique_ptr<TestHttpServer> secure_;
  TestHttpServer plain_;
  InternetOptions trusting_;
};

TEST_F(HttpsTest, CertificatesAreChecked) {
  secure_->SetBody("/a", "secret");
  std::string body;
  std::string error;
  ASSERT_TRUE(Fetch(secure_->Url("/a"), &body, &error)) << error;
  EXPECT_EQ(body, "secret");

  // The system's authorities do not know the test one.
  EXPECT_FALSE(HttpGetToString(secure_->Url("/a"), &body, &error));
  EXPECT_EQ(error.rfind("cannot open " + secure_->Url("/a") + " (error ", 0), 0u) << error;
}

TEST_F(HttpsTest, ASecureRequestIsNeverRedirectedToPlainHttp) {
  plain_.SetBody("/b", "from anyone on the way");
  secure_->SetBody("/d", "still secure");
  HttpBehaviour toPlain;
  toPlain.redirectTo = plain_.Url("/b");
  secure_->SetBehaviour("/a", toPlain);
  HttpBehaviour toSecure;
  toSecure.redirectTo = "/d";
  secure_->SetBehaviour("/c", toSecure);

  std::string body;
  std::string error;
  EXPECT_FALSE(Fetch(secure_->Url("/a"), &body, &error));
  EXPECT_EQ(error.rfind("cannot open " + secure_->Url("/a") + " (error ", 0), 0u) << error;
  EXPECT_EQ(plain_.RequestCount("/b"), 0);

  ASSERT_TRUE(Fetch(secure_->Url("/c"), &body, &error)) << error;
  EXPECT_EQ(body, "still secure");

  // Once a hop was secure, no later one goes back to plain HTTP.
  HttpBehaviour upThenDown;
  upThenDown.redirectTo = secure_->Url("/a");
  plain_.SetBehaviour("/up-down", upThenDown);
  EXPECT_FALSE(Fetch(plain_.Url("/up-down"), &body, &error));
  EXPECT_EQ(error,
            "cannot open " + plain_.Url("/up-down") + " (error 1: redirect to plain http refused)");
  EXPECT_EQ(secure_->RequestCount("/a"), 2);
  EXPECT_EQ(plain_.RequestCount("/b"), 0);

  // A plain request may still be redirected to a secure one.
  HttpBehaviour upgrade;
  upgrade.redirectTo = secure_->Url("/d");
  plain_.SetBehaviour("/up", upgrade);
  ASSERT_TRUE(Fetch(plain_.Url("/up"), &body, &error)) << error;
  EXPECT_EQ(body, "still secure");
}

TEST_F(HttpsTest, EverySessionResumesTheTlsSessionOfAnEarlierOne) {
  // As a patch run: the manifest's session first, then workers at once, each
  // on a session and a connection of its own.
  secure_->SetBody("/a", "x");
  std::string body;
  std::string error;
  ASSERT_TRUE(Fetch(secure_->Url("/a"), &body, &error)) << error;
  constexpr int kWorkers = 4;
  std::vector<std::thread> workers;
  std::atomic<int> fetched{0};
  for (int i = 0; i < kWorkers; ++i) {
    workers.emplace_back([&] {
      std::string workerBody;
      std::string workerError;
      if (Fetch(secure_->Url("/a"), &workerBody, &workerError) && workerBody == "x") ++fetched;
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(fetched.load(), kWorkers);
  EXPECT_EQ(secure_->TlsHandshakes(), 1 + kWorkers);
  // libcurl swaps the shared session when a connection receives a fresh
  // ticket; a worker that looks it up in that moment shakes hands afresh.
  // Without the share none would resume.
  EXPECT_GE(secure_->ResumedTlsHandshakes(), kWorkers - 1);
}

TEST(HttpSendAheadTest, RequestsSentTogetherAreInTheServersHandsAtOnce) {
  // Each answer waits; requests sent ahead wait together, opened ones in turn.
  using namespace std::chrono_literals;
  TestHttpServer server;
  HttpBehaviour slow;
  slow.stall = 150ms;
  constexpr int kFiles = 4;
  for (int i = 0; i < kFiles; ++i) {
    server.SetBody("/f" + std::to_string(i), std::string(1000 + i, 'a' + i));
    server.SetBehaviour("/f" + std::to_string(i), slow);
  }
  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead);
    InternetHandle internet = OpenInternetHandle();
    ASSERT_TRUE(internet);
    EXPECT_EQ(internet->RoundTripMs(), 0u);  // nothing answered yet
    std::vector<SentHandle> sent;
    for (int i = 0; ahead && i < kFiles; ++i) {
      sent.push_back(internet->SendUrl(server.Url("/f" + std::to_string(i)), RequestOptions{}));
    }
    for (int i = 0; i < kFiles; ++i) {
      std::string error;
      RequestHandle request =
          ahead ? OpenUrlChecked(*internet, std::move(sent[static_cast<size_t>(i)]), &error)
                : OpenUrlChecked(*internet, server.Url("/f" + std::to_string(i)), &error);
      ASSERT_TRUE(request) << error;
      std::string body;
      ASSERT_TRUE(ReadBodyToString(*request, "body", &body, &error)) << error;
      EXPECT_EQ(body, std::string(1000 + i, 'a' + i));
      // One or two answers are not enough to tell: a server's first ones
      // may wait for it to wake up.
      if (i < 2) {
        EXPECT_EQ(internet->RoundTripMs(), 0u);
      }
    }
    EXPECT_EQ(server.MostRequestsAtOnce(), ahead ? kFiles : 1);
    // Every answer waited for the stall: that is the session's round trip.
    EXPECT_GE(internet->RoundTripMs(), 140u);
    EXPECT_LT(internet->RoundTripMs(), 5000u);
  }
}

TEST(HttpSendAheadTest, ASentRequestFinishesWhileAnotherIsRead) {
  // Its place on the network is free once its answer is all held for it.
  using namespace std::chrono_literals;
  TestHttpServer server;
  server.SetBody("/small", "tiny");
  server.SetBody("/slow", std::string(5000, 's'));
  HttpBehaviour slow;
  slow.stall = 150ms;
  server.SetBehaviour("/slow", slow);
  InternetHandle internet = OpenInternetHandle();
  ASSERT_TRUE(internet);
  SentHandle small = internet->SendUrl(server.Url("/small"), RequestOptions{});
  std::string error;
  RequestHandle other = OpenUrlChecked(*internet, server.Url("/slow"), &error);
  ASSERT_TRUE(other) << error;
  std::string body;
  ASSERT_TRUE(ReadBodyToString(*other, "slow", &body, &error)) << error;
  EXPECT_TRUE(small->Finished());
  RequestHandle request = OpenUrlChecked(*internet, std::move(small), &error);
  ASSERT_TRUE(request) << error;
  ASSERT_TRUE(ReadBodyToString(*request, "small", &body, &error)) << error;
  EXPECT_EQ(body, "tiny");
}

TEST_F(HttpsTest, RequestsSentAheadShareOneHttp2ConnectionWhereTheServerOffersIt) {
  miren::testing::ScopedTempDir root;
  std::vector<std::string> bodies;
  for (int i = 0; i < 6; ++i) {
    bodies.push_back(std::string(static_cast<size_t>(20000 * i + 1), static_cast<char>('k' + i)));
    miren::testing::WriteTestFile(root.path(), "f" + std::to_string(i), bodies.back());
  }
  struct Case {
    bool http2;
    const char* protocol;
  };
  for (const Case c : {Case{true, "HTTP/2.0"}, Case{false, "HTTP/1.1"}}) {
    SCOPED_TRACE(c.protocol);
    miren::testing::NginxOptions options;
    options.certificate = certificates_.certificate;
    options.privateKey = certificates_.privateKey;
    options.http2 = c.http2;
    options.protocolLog = folder_.path() + std::string(c.http2 ? "h2.log" : "h1.log");
    miren::testing::NginxServer nginx(root.path(), options);
    ASSERT_TRUE(nginx.running()) << nginx.error();
    InternetHandle internet = OpenInternetHandle(trusting_);
    ASSERT_TRUE(internet);
    std::vector<SentHandle> sent;
    for (size_t i = 0; i < bodies.size(); ++i) {
      sent.push_back(
          internet->SendUrl(nginx.BaseUrl() + "/f" + std::to_string(i), RequestOptions{}));
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
      std::string error;
      RequestHandle request = OpenUrlChecked(*internet, std::move(sent[i]), &error);
      ASSERT_TRUE(request) << error;
      std::string body;
      ASSERT_TRUE(ReadBodyToString(*request, "body", &body, &error)) << error;
      EXPECT_TRUE(body == bodies[i]) << i;
    }
    internet.reset();
    nginx.Stop();
    std::set<std::string> protocols;
    std::set<std::string> connections;
    std::istringstream log(miren::testing::ReadTestFile(options.protocolLog));
    std::string uri, protocol, connection;
    int lines = 0;
    while (log >> uri >> protocol >> connection) {
      ++lines;
      protocols.insert(protocol);
      connections.insert(connection);
    }
    EXPECT_EQ(lines, 6);
    EXPECT_EQ(protocols, std::set<std::string>{c.protocol});
    // Streams of one connection (over HTTP/1.1 each request on its way
    // needs a connection of its own; HttpSendAheadTest shows that).
    if (c.http2) {
      EXPECT_EQ(connections.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace miren::platform
