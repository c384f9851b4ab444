// The HTTP client over WinINet. A session is one root handle: WinINet keeps
// the connections of a process alive between its requests by itself.
#include <windows.h>
// wininet.h needs windows.h first.
#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>

#include "common/rate_budget.h"
#include "platform/http.h"
#include "platform/win32/wide.h"
#include "platform/win32/wininet_watch.h"

namespace miren::platform {
namespace {

// The request flags: always from the server, nothing into the cache, a kept
// connection, and "Pragma: no-cache" for proxies.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_PRAGMA_NOCACHE;
static_assert(kRequestFlags == 0x84400100);
// Content whose name never changes meaning may come from a cache on the way.
constexpr DWORD kCacheableRequestFlags =
    INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;

struct InternetHandleCloser {
  void operator()(HINTERNET handle) const { InternetCloseHandle(handle); }
};
// Shared, so a request keeps its root handle open for as long as it lives.
using RootHandle = std::shared_ptr<void>;

void SetTimeout(HINTERNET handle, DWORD option, std::uint32_t milliseconds) {
  DWORD value = milliseconds;
  InternetSetOptionW(handle, option, &value, sizeof value);  // the result is ignored
}

void EnableDecoding(HINTERNET handle) {
  BOOL enabled = TRUE;
  InternetSetOptionW(handle, INTERNET_OPTION_HTTP_DECODING, &enabled, sizeof enabled);
}

class WinInetRequest final : public HttpRequest {
 public:
  WinInetRequest(RootHandle root, HINTERNET request, bool decoding,
                 const std::atomic<std::int32_t>* cancel, RateBudget* rate, TransferRateFloor floor)
      : root_(std::move(root)),
        request_(request),
        watch_(request, cancel, floor),
        cancel_(cancel),
        rate_(rate) {
    DWORD length = 0;
    DWORD size = sizeof length;
    // A body announced with a length is complete only at that length; a
    // decoded one has a length of its own, which nothing announces.
    if (!(decoding && HasContentEncoding()) &&
        HttpQueryInfoW(request_, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size,
                       nullptr)) {
      announced_ = length;
    }
  }
  ~WinInetRequest() override { watch_.CloseHandle(); }
  WinInetRequest(const WinInetRequest&) = delete;
  WinInetRequest& operator=(const WinInetRequest&) = delete;

  // The Location of a redirect answer; false when it names none.
  bool QueryLocation(std::wstring* location) {
    DWORD size = 0;
    HttpQueryInfoW(request_, HTTP_QUERY_LOCATION, nullptr, &size, nullptr);
    if (size == 0) return false;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!HttpQueryInfoW(request_, HTTP_QUERY_LOCATION, text.data(), &bytes, nullptr)) return false;
    text.resize(bytes / sizeof(wchar_t));
    *location = std::move(text);
    return !location->empty();
  }

  bool HasContentEncoding() {
    DWORD size = 0;
    HttpQueryInfoW(request_, HTTP_QUERY_CONTENT_ENCODING, nullptr, &size, nullptr);
    return size > 0;
  }

  bool QueryStatusCode(std::uint32_t* status) override {
    DWORD code = 0;
    DWORD size = sizeof code;
    if (!HttpQueryInfoW(request_, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size,
                        nullptr)) {
      return false;
    }
    *status = code;
    return true;
  }

  bool QueryHeader(std::string_view name, std::string* value) override {
    // A custom query gets the name in its buffer and answers in the same
    // buffer; the index walks repeated headers, so the last one wins.
    const std::wstring wideName = WideFromUtf8(name);
    if (wideName.empty() || wideName.find_first_of(L":\r\n") != std::wstring::npos) return false;
    bool found = false;
    DWORD index = 0;
    for (;;) {
      const DWORD tried = index;
      std::wstring text = wideName;
      DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
      text.resize(text.size() + 1);
      if (!HttpQueryInfoW(request_, HTTP_QUERY_CUSTOM, text.data(), &bytes, &index)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        text = wideName;
        text.resize(bytes / sizeof(wchar_t) + 1);
        bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        index = tried;
        if (!HttpQueryInfoW(request_, HTTP_QUERY_CUSTOM, text.data(), &bytes, &index)) break;
      }
      text.resize(bytes / sizeof(wchar_t));
      *value = Utf8FromWide(text);
      found = true;
      if (index == tried) break;  // the system moves the index on while more remain
    }
    return found;
  }

  // The URL this request ended at, after the redirects WinINet followed itself.
  bool QueryFinalUrl(std::wstring* url) {
    DWORD bytes = 0;
    InternetQueryOptionW(request_, INTERNET_OPTION_URL, nullptr, &bytes);
    if (bytes == 0) return false;
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!InternetQueryOptionW(request_, INTERNET_OPTION_URL, text.data(), &bytes)) return false;
    text.resize(std::wcslen(text.c_str()));
    *url = std::move(text);
    return !url->empty();
  }

  bool Read(char* buffer, std::size_t capacity, std::size_t* got) override {
    *got = 0;
    DWORD read = 0;
    // Only what has arrived is read, so each call returns as soon as bytes
    // come (a dribble adds up, instead of one read waiting to fill its
    // buffer). A cancel or a transfer below the rate floor closes the handle
    // under the waiting call, or before the next one.
    watch_.BeginWait();
    DWORD available = 0;
    BOOL ok = InternetQueryDataAvailable(request_, &available, 0, 0);
    if (ok && available > 0) {
      const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(capacity, available));
      ok = InternetReadFile(request_, buffer, wanted, &read);
    }
    watch_.EndWait(ok ? read : 0);
    if (!ok) return false;
    *got = read;
    received_ += read;
    // Paid outside the watch: the time spent waiting here is the budget's,
    // not the server's.
    if (rate_ != nullptr) rate_->Spend(read, cancel_);
    // A connection that closes early ends the body without an error here.
    if (read == 0 && announced_ >= 0 && received_ < static_cast<std::uint64_t>(announced_)) {
      return false;
    }
    return true;
  }

 private:
  RootHandle root_;
  HINTERNET request_;
  ReadWatch watch_;
  const std::atomic<std::int32_t>* cancel_;
  RateBudget* rate_;
  std::int64_t announced_ = -1;
  std::uint64_t received_ = 0;
};

constexpr int kMaxRedirects = 10;

// The words beside the number of the failures a person can act on.
std::string WinInetFailureWords(DWORD code) {
  switch (code) {
    case ERROR_INTERNET_INVALID_CA:
      return "certificate not trusted";
    case ERROR_INTERNET_TIMEOUT:
      return "timed out";
    case ERROR_HTTP_REDIRECT_FAILED:
      return "redirect refused";
    default:
      return {};
  }
}

bool StartsWithIgnoreCase(const std::wstring& text, std::wstring_view prefix) {
  return text.size() >= prefix.size() &&
         CompareStringOrdinal(text.data(), static_cast<int>(prefix.size()), prefix.data(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}
bool IsHttps(const std::wstring& url) { return StartsWithIgnoreCase(url, L"https://"); }
bool IsHttp(const std::wstring& url) {
  return IsHttps(url) || StartsWithIgnoreCase(url, L"http://");
}

// A Location relative to the URL that answered with it, made absolute.
bool Combine(const std::wstring& base, const std::wstring& location, std::wstring* combined) {
  DWORD length = 0;
  InternetCombineUrlW(base.c_str(), location.c_str(), nullptr, &length, ICU_NO_ENCODE);
  if (length == 0) return false;
  std::wstring text(length + 1, L'\0');
  length = static_cast<DWORD>(text.size());
  if (!InternetCombineUrlW(base.c_str(), location.c_str(), text.data(), &length, ICU_NO_ENCODE)) {
    return false;
  }
  text.resize(length);
  *combined = std::move(text);
  return true;
}

class WinInetSession final : public InternetSession {
 public:
  WinInetSession(RootHandle root, const InternetOptions& options)
      : root_(std::move(root)),
        decoding_(options.acceptCompressed),
        cancel_(options.cancel),
        rate_(options.rate),
        floor_(CurrentTransferRateFloor()) {
    for (const std::string& header : options.extraHeaders)
      headers_ += WideFromUtf8(header) + L"\r\n";
    // WinINet decodes once asked to (on the root, which its requests
    // inherit it from) but never asks the server for it.
    if (decoding_) headers_ += L"Accept-Encoding: gzip\r\n";
  }

  // WinINet follows the common redirects (301, 302, 303, 307, 308) itself.
  // Any other 3xx answer that names a Location is followed here, so that
  // only the answer at the end of the chain is ever checked and read; a
  // redirect away from HTTP(S) fails the open, and so does plain HTTP once
  // any hop of the chain was secure (http -> https -> http included).
  RequestHandle OpenUrl(const std::string& url, std::uint32_t* systemError) override {
    return OpenUrlWith(url, RequestOptions{}, systemError);
  }

  RequestHandle OpenUrlWith(const std::string& url, const RequestOptions& options,
                            std::uint32_t* systemError) override {
    std::wstring headers = headers_;
    for (const std::string& header : options.headers) headers += WideFromUtf8(header) + L"\r\n";
    const DWORD flags = options.cacheable ? kCacheableRequestFlags : kRequestFlags;
    lastFailureWords_.clear();
    std::wstring current = WideFromUtf8(url);
    bool secure = IsHttps(current);
    for (int hop = 0;; ++hop) {
      HINTERNET opened = InternetOpenUrlW(static_cast<HINTERNET>(root_.get()), current.c_str(),
                                          headers.empty() ? nullptr : headers.c_str(),
                                          static_cast<DWORD>(headers.size()), flags, 0);
      if (opened == nullptr) {
        *systemError = GetLastError();
        lastFailureWords_ = WinInetFailureWords(*systemError);
        return nullptr;
      }
      auto request =
          std::make_unique<WinInetRequest>(root_, opened, decoding_, cancel_, rate_, floor_);
      // Where WinINet's own redirects led, for the checks and as the base of
      // a relative Location.
      std::wstring reached;
      if (request->QueryFinalUrl(&reached)) {
        if (secure && !IsHttps(reached)) {
          *systemError = ERROR_HTTP_REDIRECT_FAILED;
          lastFailureWords_ = kDowngradeWords;
          return nullptr;
        }
        current = std::move(reached);
        secure = secure || IsHttps(current);
      }
      std::uint32_t status = 0;
      std::wstring location;
      if (!request->QueryStatusCode(&status) || status < 300 || status >= 400 ||
          !request->QueryLocation(&location)) {
        return request;
      }
      std::wstring next;
      if (hop == kMaxRedirects || !Combine(current, location, &next) || !IsHttp(next) ||
          (secure && !IsHttps(next))) {
        *systemError = ERROR_HTTP_REDIRECT_FAILED;
        lastFailureWords_ = hop == kMaxRedirects     ? "too many redirects"
                            : secure && IsHttp(next) ? kDowngradeWords
                                                     : WinInetFailureWords(*systemError);
        return nullptr;
      }
      current = std::move(next);
    }
  }

  std::string LastFailureWords() const override { return lastFailureWords_; }

 private:
  static constexpr char kDowngradeWords[] = "redirect to plain http refused";

  RootHandle root_;
  bool decoding_;
  const std::atomic<std::int32_t>* cancel_;
  RateBudget* rate_;
  TransferRateFloor floor_;
  std::wstring headers_;
  std::string lastFailureWords_;
};

}  // namespace

InternetHandle OpenInternetHandle() { return OpenInternetHandle(InternetOptions{}); }

// options.extraCaFile has no WinINet form: certificates are checked against
// the system's store.
InternetHandle OpenInternetHandle(const InternetOptions& options) {
  HINTERNET root = InternetOpenW(WideFromUtf8(kUserAgent).c_str(), INTERNET_OPEN_TYPE_PRECONFIG,
                                 nullptr, nullptr, 0);
  if (root == nullptr) return nullptr;
  SetTimeout(root, INTERNET_OPTION_CONNECT_TIMEOUT, options.connectTimeoutMs);
  SetTimeout(root, INTERNET_OPTION_RECEIVE_TIMEOUT, options.receiveTimeoutMs);
  if (options.acceptCompressed) EnableDecoding(root);
  return std::make_unique<WinInetSession>(RootHandle(root, InternetHandleCloser{}), options);
}

void SetMaxConnectionsPerServer(int connections) {
  DWORD value = static_cast<DWORD>(std::max(connections, 1));
  // Process-wide: a null handle sets it for every session opened afterwards.
  InternetSetOptionW(nullptr, INTERNET_OPTION_MAX_CONNS_PER_SERVER, &value, sizeof value);
  InternetSetOptionW(nullptr, INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER, &value, sizeof value);
}

}  // namespace miren::platform
