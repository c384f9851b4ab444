// Digest throughput of ComputeFileMd5 on a 1 GiB file, against md5sum run on
// the same file in the same run. Both read from the page cache (the file is
// read once before timing), so the figures compare the hashing loops.
// Counters: ours_GiBps, md5sum_GiBps and ratio (ours / md5sum; goal >= 0.95).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/file_digest.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::size_t kFileBytes = std::size_t{1} << 30;
constexpr char kMd5sum[] = "/usr/bin/md5sum";

// Writes the 1 GiB file once per process; removed with its folder at exit.
const std::string& DigestInput() {
  static std::unique_ptr<miren::testing::ScopedTempDir> folder;
  static std::string path;
  if (!path.empty()) return path;
  folder = std::make_unique<miren::testing::ScopedTempDir>();
  path = folder->Native("input.bin");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return path;
  std::string block(1 << 20, '\0');
  for (std::size_t written = 0; written < kFileBytes; written += block.size()) {
    for (std::size_t i = 0; i < block.size(); ++i) {
      block[i] = static_cast<char>((written / block.size()) * 31 + i * 7 + (i >> 9));
    }
    std::fwrite(block.data(), 1, block.size(), file);
  }
  std::fclose(file);
  return path;
}

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

void BM_ComputeFileMd5VsMd5sum(benchmark::State& state) {
  const std::string& path = DigestInput();
  const std::string warm = miren::platform::ComputeFileMd5(path);  // fills the page cache
  if (warm.size() != 32) {
    state.SkipWithError("cannot create or read the 1 GiB input file");
    return;
  }
  double ours = 0;
  double theirs = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    // Alternate the order so neither side always runs on a colder cache.
    for (int side = 0; side < 2; ++side) {
      const auto start = std::chrono::steady_clock::now();
      if ((side == 0) == oursFirst) {
        const std::string digest = miren::platform::ComputeFileMd5(path);
        ours += Seconds(std::chrono::steady_clock::now() - start);
        if (digest != warm) state.SkipWithError("ComputeFileMd5 changed its answer");
      } else {
        const miren::testing::ProcessResult result =
            miren::testing::RunProcess({kMd5sum, path}, "", 600);
        theirs += Seconds(std::chrono::steady_clock::now() - start);
        if (result.exitCode != 0 || result.output.compare(0, 32, warm) != 0) {
          state.SkipWithError("md5sum failed or disagrees");
        }
      }
    }
    oursFirst = !oursFirst;
  }
  const double gib = static_cast<double>(kFileBytes) / (1 << 30) * state.iterations();
  state.counters["ours_GiBps"] = gib / ours;
  state.counters["md5sum_GiBps"] = gib / theirs;
  state.counters["ratio"] = theirs / ours;
}
BENCHMARK(BM_ComputeFileMd5VsMd5sum)->Iterations(4)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
