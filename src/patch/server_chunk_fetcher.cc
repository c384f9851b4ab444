#include "patch/server_chunk_fetcher.h"

#include <utility>

namespace miren {
namespace {

class ServerChunkFetcher final : public delta::ChunkFetcher {
 public:
  ServerChunkFetcher(platform::InternetSession* session, platform::InternetHandle owned,
                     FileServers& file, std::function<bool()> stopped)
      : session_(session), owned_(std::move(owned)), file_(file), stopped_(std::move(stopped)) {}

  bool Fetch(std::string_view storePath, std::uint64_t limit, std::string* body,
             std::string* error) override {
    for (;;) {
      std::size_t server = 0;
      if (!file_.Current(&server)) {
        *error = file_.FirstFailure().text;
        return false;
      }
      std::unique_ptr<delta::ChunkFetcher> direct =
          delta::HttpChunkFetcherOn(*session_, file_.servers().Url(server));
      if (direct->Fetch(storePath, limit, body, error)) {
        file_.Succeeded(server);
        return true;
      }
      if (stopped_ && stopped_()) return false;
      file_.Failed(server, {FailureKind::kServerRefused, *error});
    }
  }

 private:
  platform::InternetSession* session_;
  platform::InternetHandle owned_;
  FileServers& file_;
  std::function<bool()> stopped_;
};

}  // namespace

std::unique_ptr<delta::ChunkFetcher> ServerChunkFetcherOn(platform::InternetSession& session,
                                                          FileServers& file,
                                                          std::function<bool()> stopped) {
  return std::make_unique<ServerChunkFetcher>(&session, nullptr, file, std::move(stopped));
}

delta::ChunkFetcherFactory ServerChunkFetchers(FileServers& file,
                                               const platform::InternetOptions& options,
                                               std::function<bool()> stopped) {
  return [&file, options, stopped]() -> std::unique_ptr<delta::ChunkFetcher> {
    platform::InternetHandle session = platform::OpenInternetHandle(options);
    if (!session) return nullptr;
    platform::InternetSession* raw = session.get();
    return std::make_unique<ServerChunkFetcher>(raw, std::move(session), file, stopped);
  };
}

}  // namespace miren
