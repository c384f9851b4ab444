#include "patch/delta/chunk_fetcher.h"

#include <algorithm>
#include <vector>

#include "platform/sha256.h"

namespace miren::delta {
namespace {

class HttpChunkFetcher final : public ChunkFetcher {
 public:
  HttpChunkFetcher(platform::InternetSession* session, platform::InternetHandle owned,
                   std::string baseUrl)
      : session_(session), owned_(std::move(owned)), baseUrl_(std::move(baseUrl)) {}

  bool Fetch(std::string_view storePath, std::uint64_t limit, std::string* body,
             std::string* error) override {
    const std::string url = platform::BuildFileUrl(baseUrl_, storePath);
    platform::RequestOptions options;
    options.cacheable = true;  // store names never change meaning
    platform::RequestHandle request = platform::OpenUrlChecked(*session_, url, options, error);
    if (!request) return false;
    body->clear();
    char chunk[65536];
    for (;;) {
      std::size_t got = 0;
      // body->size() <= limit here: one byte past the limit is read at most.
      const std::size_t wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, limit + 1 - body->size()));
      if (!request->Read(chunk, wanted, &got)) {
        *error = "download interrupted: " + platform::UrlWithoutUserInfo(url);
        return false;
      }
      if (got == 0) return true;
      body->append(chunk, got);
      if (body->size() > limit) {
        *error = platform::UrlWithoutUserInfo(url) + " is longer than its index says";
        return false;
      }
    }
  }

 private:
  platform::InternetSession* session_;
  platform::InternetHandle owned_;
  std::string baseUrl_;
};

}  // namespace

std::unique_ptr<ChunkFetcher> HttpChunkFetcherOn(platform::InternetSession& session,
                                                 std::string baseUrl) {
  return std::make_unique<HttpChunkFetcher>(&session, nullptr, std::move(baseUrl));
}

std::unique_ptr<ChunkFetcher> OpenHttpChunkFetcher(std::string baseUrl) {
  platform::InternetHandle session = platform::OpenInternetHandle();
  if (!session) return nullptr;
  platform::InternetSession* raw = session.get();
  return std::make_unique<HttpChunkFetcher>(raw, std::move(session), std::move(baseUrl));
}

bool FetchNamedObject(ChunkFetcher& fetcher, std::string_view storePath, std::uint64_t size,
                      std::string_view sha256Hex, std::atomic<std::uint64_t>* fetchedBytes,
                      std::string* body, std::string* error, std::string_view mismatch) {
  const bool fetched = fetcher.Fetch(storePath, size, body, error);
  if (fetchedBytes != nullptr) fetchedBytes->fetch_add(body->size());
  if (!fetched) return false;
  platform::Sha256Digest digest;
  if (body->size() != size || !platform::ComputeSha256(body->data(), body->size(), &digest) ||
      platform::Sha256Hex(digest) != sha256Hex) {
    *error = std::string(mismatch);
    return false;
  }
  return true;
}

}  // namespace miren::delta
