// Small files fetched one after another on one kept-alive connection, as a
// download worker does: the release server of `patchtool serve` next to nginx
// serving the same folder. A server that leaves Nagle's algorithm on answers
// the second request of a connection only after the client's delayed
// acknowledgement (tens of milliseconds), which turns a release of many small
// files into minutes.
// Counters: ms_per_file (median of the repetitions is what to compare).
//
// Run by hand: build/release/bench/serve_keepalive_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"
#include "tests/support/files.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"
#include "tools/server/static_file_server.h"

namespace miren {
namespace {

constexpr int kFiles = 200;
constexpr std::size_t kFileBytes = 2048;

const std::string& ReleaseFolder() {
  static std::unique_ptr<testing::ScopedTempDir> folder;
  if (!folder) {
    folder = std::make_unique<testing::ScopedTempDir>();
    for (int i = 0; i < kFiles; ++i) {
      testing::WriteTestFile(folder->path(), "data/f" + std::to_string(i) + ".bin",
                             std::string(kFileBytes, static_cast<char>('a' + i % 26)));
    }
  }
  return folder->path();
}

// Fetches every file once on one session; false when any request fails.
bool FetchAll(platform::InternetSession& session, const std::string& base) {
  std::vector<char> buffer(65536);
  for (int i = 0; i < kFiles; ++i) {
    std::string error;
    auto request =
        platform::OpenUrlChecked(session, base + "/data/f" + std::to_string(i) + ".bin", &error);
    if (!request) return false;
    size_t got = 0;
    do {
      if (!request->Read(buffer.data(), buffer.size(), &got)) return false;
    } while (got > 0);
  }
  return true;
}

void Measure(benchmark::State& state, const std::string& base) {
  auto session = platform::OpenInternetHandle();
  for (auto _ : state) {
    if (!FetchAll(*session, base)) {
      state.SkipWithError("a request failed");
      return;
    }
  }
  state.counters["ms_per_file"] =
      benchmark::Counter(static_cast<double>(kFiles) * state.iterations() / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PatchtoolServe(benchmark::State& state) {
  tools::StaticFileServer server;
  std::string error;
  if (!server.Start(ReleaseFolder(), "127.0.0.1", 0, {}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Measure(state, "http://127.0.0.1:" + std::to_string(server.port()));
}

void BM_Nginx(benchmark::State& state) {
  testing::NginxServer nginx(ReleaseFolder());
  if (!nginx.running()) {
    state.SkipWithError(nginx.error().c_str());
    return;
  }
  Measure(state, nginx.BaseUrl());
}

BENCHMARK(BM_PatchtoolServe)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_Nginx)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace
}  // namespace miren

BENCHMARK_MAIN();
