// A real HTTP server on loopback for tests. It serves the files of a folder
// (and bodies set in memory), and can be told per path to misbehave: answer
// a status, stall, truncate, drop the connection, slow down, redirect or
// never end. An error page with status 200 is a body set in memory. It
// counts the requests per path. The destructor stops it promptly, even with
// requests stalled.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace miren::testing {

// How the server answers one path. The defaults serve the file or body.
struct HttpBehaviour {
  // A status to answer instead of serving the content (with `statusBody` as
  // its body). 0 serves the content with 200.
  int status = 0;
  std::string statusBody;
  // Redirect to this path or URL instead of serving anything, with
  // `redirectStatus` (a 3xx status).
  std::string redirectTo;
  int redirectStatus = 302;
  // Wait this long before the status line; with stallAfterBytes, wait after
  // that many body bytes instead. Stalls end early when the server stops.
  std::chrono::milliseconds stall{0};
  std::optional<std::size_t> stallAfterBytes;
  // Send only this many body bytes. With truncateKeepsLength the announced
  // length is the full one and the connection is closed after the bytes (a
  // broken transfer); without, the short length is announced (a clean but
  // wrong file).
  std::optional<std::size_t> truncateAt;
  bool truncateKeepsLength = false;
  // Send the content over and over, without announcing a length, until the
  // client goes away or the server stops: a body that never ends.
  bool endless = false;
  // Send the body in chunks of this size with a pause after each.
  std::size_t chunkBytes = 65536;
  std::chrono::milliseconds chunkDelay{0};
  // Misbehave only for the first this many requests of the path (0: always).
  int times = 0;
  // Header lines added to the answer, such as {"Last-Modified", "..."}.
  std::map<std::string, std::string> headers;
  // Answer a Range request with the whole file, as a server may.
  bool ignoreRange = false;
  // Sent as the answer's Content-Encoding: the body set is then taken to be
  // encoded so already, as a server sends a file it keeps compressed.
  std::string contentEncoding;
};

// The server answers with `status` instead of the content.
inline HttpBehaviour Answering(int status) {
  HttpBehaviour behaviour;
  behaviour.status = status;
  return behaviour;
}

struct RecordedRequest {
  std::string path;
  std::map<std::string, std::string> headers;  // names lower-cased
  int remotePort = 0;  // the client's port: equal ports mean a reused connection
};

// A server certificate for 127.0.0.1 and localhost signed by a throw-away authority.
struct TestCertificates {
  std::string authority;    // PEM file of the authority, to trust in a client
  std::string certificate;  // PEM files of the server
  std::string privateKey;
};

// Makes the files in `folder` (a native path ending in '/') with the openssl
// command; false with a test failure when that is not possible.
bool MakeTestCertificates(const std::string& folder, TestCertificates* certificates);

class TestHttpServer {
 public:
  // Serves the files under `root` (a native folder path; may be empty to
  // serve only bodies set with SetBody). Listens on 127.0.0.1, any free port;
  // with `tls`, speaks HTTPS.
  explicit TestHttpServer(std::string root = "", const TestCertificates* tls = nullptr);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (https with TLS) without a trailing slash.
  std::string BaseUrl() const;
  // BaseUrl() + path; `path` starts with '/'.
  std::string Url(const std::string& path) const;

  // Serves `body` at `path` (URL-decoded, starting with '/') instead of a file.
  void SetBody(const std::string& path, std::string body);
  void SetBehaviour(const std::string& path, HttpBehaviour behaviour);
  void ClearBehaviour(const std::string& path);
  // Stalls and chunk delays, the ones under way too, end at once from now on:
  // a transfer kept slow until the test has acted on it then runs at full speed.
  void EndPauses();

  // Requests seen for `path` (URL-decoded) / for every path.
  int RequestCount(const std::string& path) const;
  int TotalRequests() const;
  // The most requests the server had in hand at the same moment (a stall
  // before the status line counts as in hand).
  int MostRequestsAtOnce() const;
  // The last request for `path`, if any.
  std::optional<RecordedRequest> LastRequest(const std::string& path) const;
  // TLS handshakes completed, and how many of them resumed an earlier
  // session (servers with TLS only).
  int TlsHandshakes() const;
  int ResumedTlsHandshakes() const;

  // What the handlers share; public only so the TLS callbacks can reach it.
  struct State;

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool secure_ = false;
};

}  // namespace miren::testing
