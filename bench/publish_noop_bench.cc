// `patchtool publish` of a release that is live already: 2,000 files,
// 1.5 GiB, from the page cache. The no-op trusts the sizes and times the last
// publish recorded; --rehash reads every byte. The built patchtool runs as an
// operator runs it (a process each time). Counters: noop_ms, rehash_ms and
// ratio = rehash / noop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_root.h"

namespace {

constexpr int kFiles = 2000;
constexpr std::size_t kReleaseBytes = std::size_t{3} << 29;  // 1.5 GiB
constexpr std::size_t kFileBytes = kReleaseBytes / kFiles;

struct Published {
  miren::testing::ScopedTempDir release;
  miren::testing::ScopedWebRoot web;
};

std::string PatchtoolPath() { return MIREN_PATCHTOOL_PATH; }

Published* LiveRelease() {
  static std::unique_ptr<Published> published;
  if (published) return published.get();
  published = std::make_unique<Published>();
  std::string contents(kFileBytes, '\0');
  for (int i = 0; i < kFiles; ++i) {
    for (std::size_t b = 0; b < contents.size(); b += 64) contents[b] = static_cast<char>(b + i);
    miren::testing::WriteTestFile(
        published->release.path(),
        "data/" + std::to_string(i % 40) + "/f" + std::to_string(i) + ".bin", contents);
  }
  miren::testing::RunProcess(
      {PatchtoolPath(), "manifest", published->release.path(), "--version", "1"});
  miren::testing::RunProcess(
      {PatchtoolPath(), "publish", published->release.path(), published->web.path()});
  return published.get();
}

double PublishSeconds(const Published& published, bool rehash) {
  std::vector<std::string> argv = {PatchtoolPath(), "publish", published.release.path(),
                                   published.web.path()};
  if (rehash) argv.push_back("--rehash");
  const auto start = std::chrono::steady_clock::now();
  const miren::testing::ProcessResult run = miren::testing::RunProcess(argv);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run.exitCode == 0 && run.output.find("is live already") != std::string::npos ? seconds
                                                                                      : -1;
}

void BM_NoOpPublish(benchmark::State& state) {
  Published* published = LiveRelease();
  PublishSeconds(*published, true);  // warms the page cache
  double noop = 0;
  double rehash = 0;
  for (auto _ : state) {
    const double trusted = PublishSeconds(*published, false);
    const double hashed = PublishSeconds(*published, true);
    if (trusted < 0 || hashed < 0) {
      state.SkipWithError("the publish was not a no-op");
      return;
    }
    noop += trusted;
    rehash += hashed;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["noop_ms"] = noop * 1000 / runs;
  state.counters["rehash_ms"] = rehash * 1000 / runs;
  state.counters["ratio"] = rehash / noop;
}
BENCHMARK(BM_NoOpPublish)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
