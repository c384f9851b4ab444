// The HTTP client over libcurl. Each session owns a multi handle, whose
// connection cache keeps connections alive between the session's requests.
// A request is driven from the calling thread only while it waits for
// headers or body bytes; what arrives in between is buffered (up to a bound,
// then the transfer is paused), so reads behave like blocking reads of a
// socket with a receive time-out.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>

#include "common/rate_budget.h"
#include "common/text.h"
#include "platform/http.h"
#include "platform/posix/curl_shared.h"

namespace miren::platform {
namespace {

bool IsSecureUrl(const std::string& url) { return StartsWithIgnoreCaseAscii(url, "https://"); }

using Clock = std::chrono::steady_clock;

// Bytes buffered ahead of the reader before the transfer is paused.
constexpr size_t kMaxBufferedBytes = 262144;
constexpr long kMaxRedirects = 10;
constexpr long kTransferBufferBytes = 65536;
// Longest single wait for socket activity, so time-outs and a cancel are
// seen soon.
constexpr int kPollSliceMs = 50;

std::atomic<int> g_maxConnectionsPerServer{0};  // 0: libcurl's default

bool InitialiseCurl() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return initialised;
}

struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using MultiPtr = std::shared_ptr<CURLM>;

// libcurl follows every 3xx answer that names a Location, whatever its number.
bool IsRedirectStatus(long status) { return status >= 300 && status < 400; }

// The words beside the number of the failures a person can act on.
std::string CurlFailureWords(CURLcode code) {
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
      return "certificate not trusted";
    case CURLE_TOO_MANY_REDIRECTS:
      return "too many redirects";
    case CURLE_OUT_OF_MEMORY:  // what libcurl answers to an oversized header
#if LIBCURL_VERSION_NUM >= 0x080600
    case CURLE_TOO_LARGE:
#endif
      return "response header too large";
    case CURLE_OPERATION_TIMEDOUT:
      return "timed out";
    default:
      return {};
  }
}

class CurlRequest final : public HttpRequest {
 public:
  CurlRequest(MultiPtr multi, const InternetOptions& options, const TransferRateFloor& floor)
      : multi_(std::move(multi)),
        receiveTimeout_(options.receiveTimeoutMs),
        cancel_(options.cancel),
        rate_(options.rate),
        floor_(floor) {}

  ~CurlRequest() override {
    if (easy_ != nullptr) {
      if (attached_) curl_multi_remove_handle(multi_.get(), easy_);
      curl_easy_cleanup(easy_);
    }
    curl_slist_free_all(headers_);
  }

  CurlRequest(const CurlRequest&) = delete;
  CurlRequest& operator=(const CurlRequest&) = delete;

  // Starts the transfer and waits for the final response's headers. On
  // failure returns the libcurl error code.
  CURLcode Start(const std::string& url, const InternetOptions& options,
                 const RequestOptions& request) {
    easy_ = curl_easy_init();
    if (easy_ == nullptr) return CURLE_FAILED_INIT;
    if (!request.cacheable) {
      for (const char* header : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
        if (!AppendHeader(header)) return CURLE_OUT_OF_MEMORY;
      }
    }
    for (const std::string& header : options.extraHeaders) {
      if (!AppendHeader(header.c_str())) return CURLE_OUT_OF_MEMORY;
    }
    for (const std::string& header : request.headers) {
      if (!AppendHeader(header.c_str())) return CURLE_OUT_OF_MEMORY;
    }

    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Neither the URL nor a redirect may lead to anything but HTTP(S), and a
    // secure request is never redirected to plain HTTP, where anyone on the
    // way could answer in the server's name.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, IsSecureUrl(url) ? "https" : "http,https");
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    UseProcessTls(easy_, options.extraCaFile);
    // libcurl then decodes the answer; file bodies are never asked to be.
    if (options.acceptCompressed) curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // A proxy's answer to the tunnel request must not pass for the final
    // response: its headers would end the wait before the server answered.
    curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kTransferBufferBytes);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlRequest::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlRequest::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);

    if (curl_multi_add_handle(multi_.get(), easy_) != CURLM_OK) return CURLE_FAILED_INIT;
    attached_ = true;
    Drive([this] { return headersDone_; });
    // Reported like the redirect of a secure first URL to plain HTTP.
    if (downgradeRefused_) return CURLE_UNSUPPORTED_PROTOCOL;
    if (headersDone_ || (done_ && result_ == CURLE_OK)) return CURLE_OK;
    return done_ ? result_ : CURLE_OPERATION_TIMEDOUT;
  }

  // True when the open failed because a redirect would have left HTTPS.
  bool downgradeRefused() const { return downgradeRefused_; }

  bool QueryStatusCode(std::uint32_t* status) override {
    long code = 0;
    if (curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code <= 0) {
      return false;
    }
    *status = static_cast<std::uint32_t>(code);
    return true;
  }

  bool QueryHeader(std::string_view name, std::string* value) override {
    const auto it = responseHeaders_.find(LowerAscii(name));
    if (it == responseHeaders_.end()) return false;
    *value = it->second;
    return true;
  }

  bool Read(char* buffer, size_t capacity, size_t* got) override {
    *got = 0;
    if (Pending() == 0 && !done_) {
      if (paused_) {
        paused_ = false;
        curl_easy_pause(easy_, CURLPAUSE_CONT);
      }
      Drive([this] { return Pending() > 0; });
    }
    if (Pending() > 0) {
      *got = std::min(capacity, Pending());
      std::memcpy(buffer, buffered_.data() + readOffset_, *got);
      readOffset_ += *got;
      // Emptied as soon as it is read out, so the body callback only appends.
      if (readOffset_ == buffered_.size()) {
        buffered_.clear();
        readOffset_ = 0;
      }
      // Paid after the read: while this reader waits, the transfer stays
      // paused once its buffer is full, so the server is held back too.
      if (rate_ != nullptr) rate_->Spend(*got, cancel_);
      return true;
    }
    return done_ && result_ == CURLE_OK;
  }

 private:
  size_t Pending() const { return buffered_.size() - readOffset_; }

  bool AppendHeader(const char* header) {
    curl_slist* appended = curl_slist_append(headers_, header);
    if (appended == nullptr) return false;
    headers_ = appended;
    return true;
  }

  // Runs the transfer until `ready` holds, it ends, a cancel comes, nothing
  // arrives for the receive time-out, or too little arrives for the rate
  // floor (the last three end it as failed).
  template <typename Ready>
  void Drive(Ready ready) {
    lastActivity_ = Clock::now();
    Clock::time_point lastTick = lastActivity_;
    while (!ready() && !done_) {
      if (cancel_ != nullptr && cancel_->load() != 0) {
        Finish(CURLE_ABORTED_BY_CALLBACK);
        return;
      }
      int running = 0;
      if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) {
        Finish(CURLE_RECV_ERROR);
        return;
      }
      CollectResult();
      // Counted on every pass, also the one that brings bytes: a dribble
      // that always arrives in time still adds up.
      const Clock::time_point now = Clock::now();
      const bool slow = TooSlow(now - lastTick);
      lastTick = now;
      if (slow && !done_) {
        Finish(CURLE_OPERATION_TIMEDOUT);  // what is buffered can still be read
        return;
      }
      if (ready() || done_) return;
      if (now - lastActivity_ >= receiveTimeout_) {
        Finish(CURLE_OPERATION_TIMEDOUT);
        return;
      }
      curl_multi_poll(multi_.get(), nullptr, 0, kPollSliceMs, nullptr);
    }
  }

  // Counts `waited` (time spent waiting for the server) into the current
  // window; at the window's end, true when too few bytes came in it. Time
  // the reader spends elsewhere is not the server's.
  bool TooSlow(Clock::duration waited) {
    if (floor_.bytesPerSecond == 0) return false;
    waitedInWindow_ += std::chrono::duration_cast<std::chrono::milliseconds>(waited);
    const auto window = std::chrono::milliseconds(floor_.windowMs);
    if (waitedInWindow_ < window) return false;
    const std::uint64_t wanted =
        std::uint64_t{floor_.bytesPerSecond} * static_cast<std::uint64_t>(window.count()) / 1000;
    const bool slow = bytesInWindow_ < wanted;
    waitedInWindow_ = std::chrono::milliseconds(0);
    bytesInWindow_ = 0;
    return slow;
  }

  // The session's requests share one multi handle, so its end messages may
  // name any of them. Each goes to its own request: one that lost its
  // message would wait for an end that never comes again.
  void CollectResult() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      char* owner = nullptr;
      if (curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner) == CURLE_OK &&
          owner != nullptr) {
        static_cast<CurlRequest*>(static_cast<void*>(owner))->Finish(message->data.result);
      }
    }
  }

  void Finish(CURLcode result) {
    done_ = true;
    result_ = result;
    if (attached_) {
      curl_multi_remove_handle(multi_.get(), easy_);
      attached_ = false;
    }
  }

  // A redirect from a secure hop to plain HTTP: the protocol limits are set
  // once for the whole chain, so http -> https -> http would pass them.
  bool IsDowngrade(std::string_view location) const {
    while (!location.empty() && IsBlankOrTab(location.front())) location.remove_prefix(1);
    if (!StartsWithIgnoreCaseAscii(location, "http://")) return false;
    char* current = nullptr;
    return curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &current) == CURLE_OK &&
           current != nullptr && IsSecureUrl(current);
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<CurlRequest*>(user);
    const size_t length = size * count;
    self->lastActivity_ = Clock::now();
    self->bytesInWindow_ += length;
    const std::string_view line(data, length);
    if (StartsWithIgnoreCaseAscii(line, "location:")) {
      self->locationSeen_ = true;
      if (self->IsDowngrade(line.substr(9))) {
        self->downgradeRefused_ = true;
        return 0;  // ends the transfer before the redirect is followed
      }
    }
    const bool blank =
        (length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n');
    if (blank) {
      long status = 0;
      curl_easy_getinfo(self->easy_, CURLINFO_RESPONSE_CODE, &status);
      const bool interim = status >= 100 && status < 200;
      if (!interim && !(IsRedirectStatus(status) && self->locationSeen_)) {
        self->headersDone_ = true;
      }
      self->locationSeen_ = false;
    }
    self->KeepHeader(std::string_view(data, length));
    return length;
  }

  // Headers of the response now arriving: a status line starts a new one
  // (after a redirect or an interim answer).
  void KeepHeader(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (StartsWithIgnoreCaseAscii(line, "HTTP/")) {
      responseHeaders_.clear();
      return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    responseHeaders_[LowerAscii(line.substr(0, colon))] = std::string(value);
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<CurlRequest*>(user);
    const size_t length = size * count;
    if (self->Pending() >= kMaxBufferedBytes) {
      self->paused_ = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    self->lastActivity_ = Clock::now();
    self->bytesInWindow_ += length;
    self->headersDone_ = true;  // body bytes only come with the final response
    self->buffered_.append(data, length);
    return length;
  }

  MultiPtr multi_;
  std::chrono::milliseconds receiveTimeout_;
  const std::atomic<std::int32_t>* cancel_;
  RateBudget* rate_;
  TransferRateFloor floor_;
  std::chrono::milliseconds waitedInWindow_{0};
  std::uint64_t bytesInWindow_ = 0;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  bool attached_ = false;
  bool headersDone_ = false;
  bool locationSeen_ = false;
  bool downgradeRefused_ = false;
  bool paused_ = false;
  bool done_ = false;
  CURLcode result_ = CURLE_OK;
  std::string buffered_;
  size_t readOffset_ = 0;
  std::map<std::string, std::string> responseHeaders_;  // names lower-cased
  Clock::time_point lastActivity_;
};

class CurlSession final : public InternetSession {
 public:
  CurlSession(MultiPtr multi, const InternetOptions& options)
      : multi_(std::move(multi)), options_(options), floor_(CurrentTransferRateFloor()) {}

  RequestHandle OpenUrl(const std::string& url, std::uint32_t* systemError) override {
    return OpenUrlWith(url, RequestOptions{}, systemError);
  }

  RequestHandle OpenUrlWith(const std::string& url, const RequestOptions& options,
                            std::uint32_t* systemError) override {
    lastFailureWords_.clear();
    auto request = std::make_unique<CurlRequest>(multi_, options_, floor_);
    const CURLcode result = request->Start(url, options_, options);
    if (result != CURLE_OK) {
      *systemError = static_cast<std::uint32_t>(result);
      lastFailureWords_ =
          request->downgradeRefused() ? "redirect to plain http refused" : CurlFailureWords(result);
      return nullptr;
    }
    return request;
  }

  std::string LastFailureWords() const override { return lastFailureWords_; }

 private:
  MultiPtr multi_;
  InternetOptions options_;
  TransferRateFloor floor_;
  std::string lastFailureWords_;
};

}  // namespace

InternetHandle OpenInternetHandle() { return OpenInternetHandle(InternetOptions{}); }

InternetHandle OpenInternetHandle(const InternetOptions& options) {
  if (!InitialiseCurl()) return nullptr;
  MultiPtr multi(curl_multi_init(), MultiDeleter{});
  if (!multi) return nullptr;
  if (const int limit = g_maxConnectionsPerServer.load(); limit > 0) {
    curl_multi_setopt(multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(limit));
  }
  return std::make_unique<CurlSession>(std::move(multi), options);
}

void SetMaxConnectionsPerServer(int connections) {
  g_maxConnectionsPerServer.store(std::max(connections, 1));
}

}  // namespace miren::platform
