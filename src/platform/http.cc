#include "platform/http.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace miren::platform {
namespace {

bool IsUnreservedUrlByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~' || c == '/';
}

std::atomic<std::uint32_t> g_minBytesPerSecond{kDefaultMinBytesPerSecond};
std::atomic<std::uint32_t> g_slowTransferWindowMs{kSlowTransferWindowMs};

void SetKind(FailureKind* kind, FailureKind value) {
  if (kind != nullptr) *kind = value;
}

}  // namespace

void SetTransferRateFloor(const TransferRateFloor& floor) {
  g_minBytesPerSecond.store(floor.bytesPerSecond);
  g_slowTransferWindowMs.store(std::max<std::uint32_t>(floor.windowMs, 1));
}

TransferRateFloor CurrentTransferRateFloor() {
  return TransferRateFloor{g_minBytesPerSecond.load(), g_slowTransferWindowMs.load()};
}

std::string CannotOpenText(const InternetSession& internet, const std::string& url,
                           std::uint32_t systemError) {
  // The session's own name for the cause first, else the system's words.
  std::string words = internet.LastFailureWords();
  if (words.empty()) words = HttpErrorWords(systemError);
  return "cannot open " + UrlWithoutUserInfo(url) + " (error " + std::to_string(systemError) +
         (words.empty() ? "" : ": " + words) + ")";
}

RequestHandle OpenUrlChecked(InternetSession& internet, const std::string& url, std::string* error,
                             FailureKind* kind) {
  return OpenUrlChecked(internet, url, RequestOptions{}, error, kind);
}

SentHandle InternetSession::SendUrl(const std::string& url, const RequestOptions& options) {
  return std::make_unique<SentRequest>(url, options);
}

RequestHandle InternetSession::AwaitUrl(SentHandle sent, std::uint32_t* systemError) {
  return OpenUrlWith(sent->url(), sent->options(), systemError);
}

namespace {

// The status check of an open: null with the error text for a failed open
// or a status of 400 and above.
RequestHandle CheckedAnswer(const InternetSession& internet, RequestHandle request,
                            const std::string& url, std::uint32_t systemError, std::string* error,
                            FailureKind* kind) {
  if (!request) {
    *error = CannotOpenText(internet, url, systemError);
    SetKind(kind, FailureKind::kServerUnreachable);
    return nullptr;
  }
  std::uint32_t status = 0;
  if (!request->QueryStatusCode(&status)) return request;
  if (status >= 400) {
    *error = UrlWithoutUserInfo(url) + " returned HTTP " + std::to_string(status);
    SetKind(kind, FailureKind::kServerRefused);
    return nullptr;
  }
  return request;
}

}  // namespace

RequestHandle OpenUrlChecked(InternetSession& internet, const std::string& url,
                             const RequestOptions& options, std::string* error, FailureKind* kind) {
  std::uint32_t systemError = 0;
  RequestHandle request = internet.OpenUrlWith(url, options, &systemError);
  return CheckedAnswer(internet, std::move(request), url, systemError, error, kind);
}

RequestHandle OpenUrlChecked(InternetSession& internet, SentHandle sent, std::string* error,
                             FailureKind* kind) {
  const std::string url = sent->url();
  std::uint32_t systemError = 0;
  RequestHandle request = internet.AwaitUrl(std::move(sent), &systemError);
  return CheckedAnswer(internet, std::move(request), url, systemError, error, kind);
}

bool ReadBodyInPieces(HttpRequest& request, const std::string& url,
                      const std::function<bool(std::string_view)>& take, std::string* error,
                      FailureKind* kind) {
  std::vector<char> chunk(kHttpReadChunkBytes);
  for (;;) {
    size_t got = 0;
    if (!request.Read(chunk.data(), chunk.size(), &got)) {
      *error = "download interrupted: " + UrlWithoutUserInfo(url);
      SetKind(kind, FailureKind::kDownloadInterrupted);
      return false;
    }
    if (got == 0 || !take(std::string_view(chunk.data(), got))) return true;
  }
}

bool ReadBodyToString(HttpRequest& request, const std::string& url, std::string* body,
                      std::string* error, FailureKind* kind) {
  body->clear();
  return ReadBodyInPieces(
      request, url,
      [body](std::string_view piece) {
        body->append(piece);
        return body->size() <= kMaxBodyBytes;
      },
      error, kind);
}

bool HttpGetToString(const std::string& url, std::string* body, std::string* error,
                     FailureKind* kind) {
  return HttpGetToString(url, InternetOptions{}, body, error, kind);
}

bool HttpGetToString(const std::string& url, const InternetOptions& options, std::string* body,
                     std::string* error, FailureKind* kind) {
  body->clear();
  return HttpGetInPieces(
      url, options,
      [body](std::string_view piece) {
        body->append(piece);
        return body->size() <= kMaxBodyBytes;
      },
      error, kind);
}

bool HttpGetInPieces(const std::string& url, const InternetOptions& options,
                     const std::function<bool(std::string_view)>& take, std::string* error,
                     FailureKind* kind) {
  InternetHandle internet = OpenInternetHandle(options);
  if (!internet) {
    *error = "no internet access";
    SetKind(kind, FailureKind::kNoInternet);
    return false;
  }
  RequestHandle request = OpenUrlChecked(*internet, url, error, kind);
  if (!request) return false;
  return ReadBodyInPieces(*request, url, take, error, kind);
}

std::string UrlWithoutUserInfo(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const size_t authority = scheme + 3;
  const size_t authorityEnd = std::min(url.find_first_of("/?#", authority), url.size());
  const size_t at = url.substr(authority, authorityEnd - authority).rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, authority)) + std::string(url.substr(authority + at + 1));
}

std::string BuildFileUrl(std::string_view baseUrl, std::string_view relativePath) {
  std::string url(baseUrl);
  if (!url.empty() && url.back() != '/') url.push_back('/');
  for (char c : relativePath) {
    const unsigned char byte = static_cast<unsigned char>(c == '\\' ? '/' : c);
    if (IsUnreservedUrlByte(byte)) {
      url.push_back(static_cast<char>(byte));
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      url.append(escaped, 3);
    }
  }
  return url;
}

}  // namespace miren::platform
