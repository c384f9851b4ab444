// `patchtool manifest` hashing a release of 256 files of 1 MiB: on one worker,
// on every processor, and md5sum over the same files (one process, sequential),
// all from the page cache. Counters: GiBps, and ratio = ours / md5sum.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_info.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tools/release/file_hasher.h"

namespace {

constexpr int kFiles = 256;
constexpr std::size_t kFileBytes = std::size_t{1} << 20;

const std::vector<miren::tools::ReleaseFile>& Release() {
  static std::unique_ptr<miren::testing::ScopedTempDir> folder;
  static std::vector<miren::tools::ReleaseFile> files;
  if (!files.empty()) return files;
  folder = std::make_unique<miren::testing::ScopedTempDir>();
  std::string contents(kFileBytes, '\0');
  for (int i = 0; i < kFiles; ++i) {
    for (std::size_t b = 0; b < contents.size(); ++b) contents[b] = static_cast<char>(b * 7 + i);
    const std::string name = "data/" + std::to_string(i % 16) + "/f" + std::to_string(i) + ".bin";
    miren::testing::WriteTestFile(folder->path(), name, contents);
    files.push_back({name, folder->Native(name), kFileBytes});
  }
  return files;
}

double Md5sumSeconds(const std::vector<miren::tools::ReleaseFile>& files) {
  std::vector<std::string> argv = {"/usr/bin/md5sum"};
  for (const auto& file : files) argv.push_back(file.nativePath);
  const auto start = std::chrono::steady_clock::now();
  miren::testing::RunProcess(argv);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_HashRelease(benchmark::State& state) {
  const auto& files = Release();
  const unsigned threads = state.range(0) == 0 ? miren::platform::ProcessorCount()
                                               : static_cast<unsigned>(state.range(0));
  std::vector<std::string> digests;
  std::string error;
  miren::tools::HashFiles(files, threads, nullptr, &digests, &error);  // warms the page cache
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!miren::tools::HashFiles(files, threads, nullptr, &digests, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    theirs += Md5sumSeconds(files);
  }
  const double gib = static_cast<double>(kFiles * kFileBytes) * state.iterations() / (1 << 30);
  state.counters["threads"] = threads;
  state.counters["GiBps"] = gib / ours;
  state.counters["md5sum_GiBps"] = gib / theirs;
  state.counters["ratio"] = theirs / ours;
}
// 0 = every processor, as `patchtool manifest` runs.
BENCHMARK(BM_HashRelease)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
