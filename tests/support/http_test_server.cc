#include "tests/support/http_test_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "tests/support/process.h"

namespace miren::testing {
namespace {

// Enough threads for the widest patch run (64 workers) plus stalled requests:
// every kept-alive connection holds one.
constexpr size_t kServerThreads = 80;

// Only paths that stay inside the served folder.
bool IsSafeRelativePath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  std::stringstream parts(path.substr(1));
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part == "..") return false;
  }
  return path.find('\\') == std::string::npos && path.find('\0') == std::string::npos;
}

std::string LowerHeaderName(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

bool ReadFile(const std::string& path, std::string* contents) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  *contents = buffer.str();
  return !file.bad();
}

}  // namespace

struct TestHttpServer::State {
  std::string root;
  mutable std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;                            // guarded by mutex
  bool pausesEnded = false;                         // guarded by mutex
  std::map<std::string, std::string> bodies;        // guarded by mutex
  std::map<std::string, HttpBehaviour> behaviours;  // guarded by mutex
  std::map<std::string, int> counts;                // guarded by mutex
  std::map<std::string, RecordedRequest> last;      // guarded by mutex
  int total = 0;                                    // guarded by mutex
  int handling = 0;                                 // guarded by mutex
  int mostHandled = 0;                              // guarded by mutex
  std::atomic<int> tlsHandshakes{0};
  std::atomic<int> resumedTlsHandshakes{0};

  // Waits up to `duration` (not at all once pauses ended); false when the
  // server is stopping.
  bool Pause(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(mutex);
    stopped.wait_for(lock, duration, [&] { return stopping || pausesEnded; });
    return !stopping;
  }

  bool Stopping() const {
    std::lock_guard<std::mutex> lock(mutex);
    return stopping;
  }

  void Handle(const httplib::Request& request, httplib::Response& response);
};

void TestHttpServer::State::Handle(const httplib::Request& request, httplib::Response& response) {
  // Counts this request among those in hand until its answer is set up
  // (stalls before the status line included).
  struct InHand {
    explicit InHand(State& state) : state(state) {}
    ~InHand() {
      std::lock_guard<std::mutex> lock(state.mutex);
      --state.handling;
    }
    State& state;
  } inHand(*this);
  HttpBehaviour behaviour;
  std::optional<std::string> body;
  {
    std::lock_guard<std::mutex> lock(mutex);
    mostHandled = std::max(mostHandled, ++handling);
    const int count = ++counts[request.path];
    ++total;
    RecordedRequest& recorded = last[request.path];
    recorded.path = request.path;
    recorded.remotePort = request.remote_port;
    recorded.headers.clear();
    for (const auto& [name, value] : request.headers)
      recorded.headers[LowerHeaderName(name)] = value;
    if (auto it = behaviours.find(request.path);
        it != behaviours.end() && (it->second.times == 0 || count <= it->second.times)) {
      behaviour = it->second;
    }
    if (auto it = bodies.find(request.path); it != bodies.end()) body = it->second;
  }

  if (behaviour.stall.count() > 0 && !behaviour.stallAfterBytes && !Pause(behaviour.stall)) {
    response.status = 503;
    return;
  }
  for (const auto& [name, value] : behaviour.headers) response.set_header(name, value);
  // The server owns the request as a mutable object; its handlers get it const.
  if (behaviour.ignoreRange) const_cast<httplib::Request&>(request).ranges.clear();
  if (!behaviour.redirectTo.empty()) {
    response.set_redirect(behaviour.redirectTo, behaviour.redirectStatus);
    return;
  }
  if (behaviour.status != 0) {
    response.status = behaviour.status;
    if (!behaviour.statusBody.empty()) response.set_content(behaviour.statusBody, "text/plain");
    return;
  }
  if (!body) {
    std::string contents;
    if (root.empty() || !IsSafeRelativePath(request.path) ||
        !ReadFile(root + request.path.substr(1), &contents)) {
      response.status = 404;
      return;
    }
    body = std::move(contents);
  }

  auto content = std::make_shared<std::string>(std::move(*body));
  if (behaviour.endless) {
    if (content->empty()) content->assign("endless ");
    // Whole copies in blocks of at least 64 KiB, so the client is fed fast.
    const std::string once = *content;
    while (content->size() < 65536) content->append(once);
    response.status = 200;
    response.set_chunked_content_provider(
        "application/octet-stream", [this, content](size_t, httplib::DataSink& sink) {
          return !Stopping() && sink.write(content->data(), content->size());
        });
    return;
  }
  size_t sent = content->size();
  if (behaviour.truncateAt) sent = std::min(sent, *behaviour.truncateAt);
  const size_t announced = behaviour.truncateKeepsLength ? content->size() : sent;
  const size_t chunk = std::max<size_t>(behaviour.chunkBytes, 1);
  // The library serves the range a request asks for; the status says so.
  response.status = request.ranges.empty() ? 200 : 206;
  if (!behaviour.contentEncoding.empty()) {
    response.set_header("Content-Encoding", behaviour.contentEncoding);
  }
  if (announced == 0) {
    response.set_header("Content-Length", "0");
    return;
  }
  response.set_content_provider(
      announced, "application/octet-stream",
      [this, content, sent, chunk, behaviour, stalled = false](size_t offset, size_t,
                                                               httplib::DataSink& sink) mutable {
        if (Stopping() || offset >= sent) return false;  // drops the connection
        if (behaviour.stallAfterBytes && !stalled && offset >= *behaviour.stallAfterBytes) {
          stalled = true;
          if (!Pause(behaviour.stall)) return false;
        }
        size_t length = std::min(chunk, sent - offset);
        if (behaviour.stallAfterBytes && !stalled && offset < *behaviour.stallAfterBytes) {
          length = std::min(length, *behaviour.stallAfterBytes - offset);
        }
        if (!sink.write(content->data() + offset, length)) return false;
        if (behaviour.chunkDelay.count() > 0 && !Pause(behaviour.chunkDelay)) return false;
        return true;
      });
}

bool MakeTestCertificates(const std::string& folder, TestCertificates* certificates) {
  certificates->authority = folder + "authority.pem";
  certificates->certificate = folder + "server.pem";
  certificates->privateKey = folder + "server.key";
  const std::string extensions = folder + "server.ext";
  {
    std::ofstream out(extensions);
    // The name too, for clients that check names but no addresses (Wine's).
    out << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n";
  }
  const std::vector<std::vector<std::string>> steps = {
      {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
       "-nodes", "-keyout", folder + "authority.key", "-out", certificates->authority, "-days", "2",
       "-subj", "/CN=Miren test authority"},
      {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
       "-keyout", certificates->privateKey, "-out", folder + "server.csr", "-subj",
       "/CN=127.0.0.1"},
      {"openssl", "x509", "-req", "-in", folder + "server.csr", "-CA", certificates->authority,
       "-CAkey", folder + "authority.key", "-CAcreateserial", "-out", certificates->certificate,
       "-days", "2", "-extfile", extensions},
  };
  for (const std::vector<std::string>& step : steps) {
    std::vector<std::string> argv = step;
    argv[0] = "/usr/bin/openssl";
    const ProcessResult result = RunProcess(argv);
    if (result.exitCode != 0) {
      ADD_FAILURE() << "openssl " << step[1] << " failed: " << result.output;
      return false;
    }
  }
  return true;
}

namespace {

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
// Counts each connection's handshake once: TLS 1.3 reports another one when
// the server sends its session tickets.
void CountHandshake(const SSL* ssl, int where, int) {
  static const int countedIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  if ((where & SSL_CB_HANDSHAKE_DONE) == 0 || SSL_get_ex_data(ssl, countedIndex) != nullptr) return;
  static int counted = 1;
  SSL_set_ex_data(const_cast<SSL*>(ssl), countedIndex, &counted);
  auto* state = static_cast<TestHttpServer::State*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
  ++state->tlsHandshakes;
  if (SSL_session_reused(ssl) == 1) ++state->resumedTlsHandshakes;
}
#endif

// TLS needs OpenSSL, which only the Linux build of the server has.
std::unique_ptr<httplib::Server> MakeServer(const TestCertificates* tls,
                                            TestHttpServer::State* state) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  if (tls) {
    auto server =
        std::make_unique<httplib::SSLServer>(tls->certificate.c_str(), tls->privateKey.c_str());
    if (SSL_CTX* context = server->ssl_context()) {
      SSL_CTX_set_app_data(context, state);
      SSL_CTX_set_info_callback(context, &CountHandshake);
    }
    return server;
  }
#else
  (void)state;
  if (tls) ADD_FAILURE() << "this build of the test server has no TLS";
#endif
  return std::make_unique<httplib::Server>();
}

}  // namespace

TestHttpServer::TestHttpServer(std::string root, const TestCertificates* tls)
    : state_(std::make_shared<State>()),
      server_(MakeServer(tls, state_.get())),
      secure_(tls != nullptr) {
  if (!root.empty() && root.back() != '/') root.push_back('/');
  state_->root = std::move(root);
  server_->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  server_->set_keep_alive_max_count(1000);
  server_->set_keep_alive_timeout(2);
#ifndef _WIN32
  // The library's SO_REUSEPORT lets a server of a test running beside this
  // one be given the same port, and the two then split each other's requests.
  server_->set_socket_options([](socket_t socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
#endif
  server_->Get(".*",
               [state = state_](const httplib::Request& request, httplib::Response& response) {
                 state->Handle(request, response);
               });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    ADD_FAILURE() << "the test HTTP server cannot bind to 127.0.0.1";
    return;
  }
  thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
  // A stop before the accept loop runs would be missed and the loop would
  // never end: wait until it runs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!server_->is_running()) ADD_FAILURE() << "the test HTTP server did not start";
}

void TestHttpServer::EndPauses() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->pausesEnded = true;
  }
  state_->stopped.notify_all();
}

TestHttpServer::~TestHttpServer() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->stopped.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string TestHttpServer::BaseUrl() const {
  return (secure_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

std::string TestHttpServer::Url(const std::string& path) const { return BaseUrl() + path; }

void TestHttpServer::SetBody(const std::string& path, std::string body) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->bodies[path] = std::move(body);
}

void TestHttpServer::SetBehaviour(const std::string& path, HttpBehaviour behaviour) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->behaviours[path] = std::move(behaviour);
}

void TestHttpServer::ClearBehaviour(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->behaviours.erase(path);
}

int TestHttpServer::RequestCount(const std::string& path) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto it = state_->counts.find(path);
  return it == state_->counts.end() ? 0 : it->second;
}

int TestHttpServer::TotalRequests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->total;
}

int TestHttpServer::MostRequestsAtOnce() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->mostHandled;
}

std::optional<RecordedRequest> TestHttpServer::LastRequest(const std::string& path) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto it = state_->last.find(path);
  if (it == state_->last.end()) return std::nullopt;
  return it->second;
}

int TestHttpServer::TlsHandshakes() const { return state_->tlsHandshakes.load(); }

int TestHttpServer::ResumedTlsHandshakes() const { return state_->resumedTlsHandshakes.load(); }

}  // namespace miren::testing
