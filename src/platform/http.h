// The launcher's HTTP client: GET requests only, synchronous, called from
// worker threads. One session (the "internet handle") keeps its connections
// open between requests, so a download worker that keeps its session for all
// its files reuses them.
//
// The target layer (posix/http_curl.cc now, a WinINet one later) implements
// InternetSession, HttpRequest and OpenInternetHandle; the rest (status
// check, body cap, URL building) is the same on every target (http.cc).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure_kind.h"

namespace miren {
class RateBudget;
}

namespace miren::platform {

inline constexpr char kUserAgent[] = "TarvMirenLauncher/1.0";
inline constexpr std::uint32_t kConnectTimeoutMs = 8000;
// A transfer that receives nothing for this long fails.
inline constexpr std::uint32_t kReceiveTimeoutMs = 20000;
// HttpGetToString stops reading once the body is longer than this.
inline constexpr std::size_t kMaxBodyBytes = 67108864;
inline constexpr std::size_t kHttpReadChunkBytes = 16384;
// A transfer that receives fewer bytes a second than this, over a whole
// window, fails like a time-out: a server that dribbles never trips the
// receive time-out.
inline constexpr std::uint32_t kDefaultMinBytesPerSecond = 1024;
inline constexpr std::uint32_t kSlowTransferWindowMs = 60000;

struct InternetOptions {
  std::uint32_t connectTimeoutMs = kConnectTimeoutMs;
  std::uint32_t receiveTimeoutMs = kReceiveTimeoutMs;
  // Header lines added to every request of the session, such as
  // "Accept: application/json".
  std::vector<std::string> extraHeaders;
  // Certificate authorities to trust instead of the system's (a PEM file),
  // for tests with a certificate of their own; empty: the system store.
  // Certificates and host names are checked either way.
  std::string extraCaFile;
  // Asks for a compressed answer ("Accept-Encoding: gzip"), which the stack
  // decodes: only for texts read whole, such as the manifest. A file's
  // bytes are never asked to be compressed: they are checked as stored.
  bool acceptCompressed = false;
  // While it holds a non-zero value, a wait for an answer or for body bytes
  // gives up at once (within a fraction of a second): a cancel.
  const std::atomic<std::int32_t>* cancel = nullptr;
  // Every body byte read is spent from this budget, which makes the reader
  // wait while the budget is in debt (a cancel ends the wait); null: no cap.
  RateBudget* rate = nullptr;
};

// The slowest transfer sessions opened afterwards accept: `bytesPerSecond`
// on average over every `windowMs` spent waiting for the server. 0 bytes:
// no floor. Process-wide, like the connection limit.
struct TransferRateFloor {
  std::uint32_t bytesPerSecond = kDefaultMinBytesPerSecond;
  std::uint32_t windowMs = kSlowTransferWindowMs;
};
void SetTransferRateFloor(const TransferRateFloor& floor);
TransferRateFloor CurrentTransferRateFloor();

// One open request. Its status line and headers have arrived; the body is
// read in chunks. Used by one thread at a time.
class HttpRequest {
 public:
  virtual ~HttpRequest() = default;

  // The final status after redirects; false when it cannot be told.
  virtual bool QueryStatusCode(std::uint32_t* status) = 0;

  // A header of the final response (the name without case; the last one
  // when it repeats), without its line end; false when the response has none.
  virtual bool QueryHeader(std::string_view name, std::string* value) = 0;

  // Reads up to `capacity` bytes into `buffer`. True with *got == 0 at the
  // end of the body; false when the transfer broke off (reset, time-out,
  // fewer bytes than announced).
  virtual bool Read(char* buffer, std::size_t capacity, std::size_t* got) = 0;
};

using RequestHandle = std::unique_ptr<HttpRequest>;

// What one request adds to its session's settings.
struct RequestOptions {
  // Header lines of this request only, such as "Range: bytes=100-".
  std::vector<std::string> headers;
  // For content whose name never changes meaning (the chunk store): caches
  // on the way may answer, so no "no-cache" is asked for.
  bool cacheable = false;
};

// A root handle: user agent, time-outs and the connections it keeps alive.
// Requests opened on it may outlive it. Used by one thread at a time.
class InternetSession {
 public:
  virtual ~InternetSession() = default;

  // Opens a GET request that bypasses every cache and follows redirects.
  // Returns once the final response's headers arrived. On failure returns
  // null and sets *systemError to the target's error code.
  virtual RequestHandle OpenUrl(const std::string& url, std::uint32_t* systemError) = 0;

  // The same with the request's own options.
  virtual RequestHandle OpenUrlWith(const std::string& url, const RequestOptions& options,
                                    std::uint32_t* systemError) = 0;
  // A few words naming the cause of the last failed OpenUrl ("certificate
  // not trusted"), shown beside its code; empty when none are known.
  virtual std::string LastFailureWords() const = 0;
};

using InternetHandle = std::unique_ptr<InternetSession>;

// Null when the HTTP stack cannot be set up (callers report "no internet access").
InternetHandle OpenInternetHandle();
InternetHandle OpenInternetHandle(const InternetOptions& options);

// Connections allowed to one server, for sessions opened afterwards. Where
// the limit is process-wide (WinINet) a parallel run must raise it; here each
// session holds its own connections, so it only caps each session. Values
// below 1 mean 1.
void SetMaxConnectionsPerServer(int connections);

// The system's own words for an error code of OpenUrl, without a final
// full stop; empty where the system has none (libcurl's codes are listed in
// the README instead).
std::string HttpErrorWords(std::uint32_t systemError);

// "cannot open <url> (error <code>)", or "(error <code>: <words>)" when the
// session names the cause or the system has words for the code.
std::string CannotOpenText(const InternetSession& internet, const std::string& url,
                           std::uint32_t systemError);

// Opens `url` and checks its status. Null on failure, with *error set to
// CannotOpenText or "<url> returned HTTP <status>" (the
// URL shown without user information, as in every message here). Any
// status below 400 is success; so is a status that cannot be queried.
// `kind`, when given, receives the failure's kind (unreachable or refused).
RequestHandle OpenUrlChecked(InternetSession& internet, const std::string& url, std::string* error,
                             FailureKind* kind = nullptr);
RequestHandle OpenUrlChecked(InternetSession& internet, const std::string& url,
                             const RequestOptions& options, std::string* error,
                             FailureKind* kind = nullptr);

// Clears *body and fills it with the response body, on a session of its own.
// A body longer than kMaxBodyBytes is cut after the chunk that crossed it.
// On false, *error holds the reason (and *kind, when given, its kind); on
// true both are left as they were.
bool HttpGetToString(const std::string& url, std::string* body, std::string* error,
                     FailureKind* kind = nullptr);
// The same on a session opened with `options`.
bool HttpGetToString(const std::string& url, const InternetOptions& options, std::string* body,
                     std::string* error, FailureKind* kind = nullptr);

// Reads a whole body from an open request, with the same cap and messages.
bool ReadBodyToString(HttpRequest& request, const std::string& url, std::string* body,
                      std::string* error, FailureKind* kind = nullptr);

// `url` without the user information of its authority ("user:secret@"), for
// error texts and reports: a password in the settings never shows.
std::string UrlWithoutUserInfo(std::string_view url);

// The URL of a patch file: the base URL, a '/' unless it ends in one, and the
// relative path with '\' turned into '/' and every byte other than letters,
// digits and "-_.~/" written as %XX.
std::string BuildFileUrl(std::string_view baseUrl, std::string_view relativePath);

}  // namespace miren::platform
