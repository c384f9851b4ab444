// HTTP behaviour of the Linux client alone: proxies from the environment and
// certificates from a PEM file of the test's own authority.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/http.h"
#include "tests/support/environment.h"
#include "tests/support/http_test_server.h"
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

}  // namespace
}  // namespace miren::platform
