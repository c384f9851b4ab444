// "Launcher /patchnow" against nginx on loopback, next to the general
// downloaders on the same files: aria2c verifying every file's MD5, and
// curl fetching the same URLs with no verification at all (what the machine
// can do). Also the check of an unchanged folder against `find`, the cold
// check against `md5sum`, the peak memory of a large download, and the peak
// memory of a check of 100,000 unchanged files.
//
// Run by hand: build/release/bench/patch_now_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "platform/file_digest.h"
#include "tests/support/files.h"
#include "tests/support/nginx_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::NginxServer;
using miren::testing::ScopedTempDir;

constexpr int kParallel = 16;

using bench::Child;
using bench::Run;

struct BenchFile {
  std::string path;  // '/' separators, relative
  std::uint64_t size = 0;
  std::string md5;
};

// A release on disk and nginx serving it.
struct Release {
  ScopedTempDir root;
  std::vector<BenchFile> files;
  std::unique_ptr<NginxServer> nginx;
  std::uint64_t bytes = 0;
};

using bench::WriteNoise;

// Files of the given sizes under "data/", a manifest (pruning "data" when
// asked, as a real release does), and nginx.
std::unique_ptr<Release> MakeRelease(const std::vector<std::uint64_t>& sizes, bool prune = false) {
  auto release = std::make_unique<Release>();
  std::string manifest = prune ? "version 1\nprune data\n" : "version 1\n";
  for (size_t i = 0; i < sizes.size(); ++i) {
    BenchFile file;
    file.path = "data/" + std::to_string(i / 1000) + "/f" + std::to_string(i) + ".bin";
    file.size = sizes[i];
    const std::string native = release->root.path() + file.path;
    WriteNoise(native, file.size, i + 1);
    file.md5 = platform::ComputeFileMd5(native);
    manifest += "file " + file.md5 + " " + std::to_string(file.size) + " " + file.path + "\n";
    release->bytes += file.size;
    release->files.push_back(std::move(file));
  }
  miren::testing::WriteTestFile(release->root.path(), "manifest.txt", manifest);
  miren::testing::NginxOptions options;
  options.workerProcesses = 4;
  release->nginx = std::make_unique<NginxServer>(release->root.path(), options);
  return release;
}

std::vector<std::uint64_t> SmallSizes(int count) {
  std::vector<std::uint64_t> sizes;
  std::uint64_t state = 12345;
  for (int i = 0; i < count; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    sizes.push_back(16 * 1024 + (state >> 33) % (240 * 1024 + 1));  // 16..256 KiB
  }
  return sizes;
}

Release& SmallRelease() {
  static std::unique_ptr<Release> release = MakeRelease(SmallSizes(2000));
  return *release;
}

Release& LargeRelease() {
  static std::unique_ptr<Release> release =
      MakeRelease(std::vector<std::uint64_t>(8, 64ull * 1024 * 1024));
  return *release;
}

Release& HugeRelease() {
  static std::unique_ptr<Release> release =
      MakeRelease(std::vector<std::uint64_t>(8, 128ull * 1024 * 1024));
  return *release;
}

Release& ManySmallFiles() {
  static std::unique_ptr<Release> release = MakeRelease(std::vector<std::uint64_t>(20000, 2048));
  return *release;
}

// 2,000 files of 1 MiB: the full check hashes 2 GiB.
Release& CheckRelease() {
  static std::unique_ptr<Release> release =
      MakeRelease(std::vector<std::uint64_t>(2000, 1024 * 1024));
  return *release;
}

Release& HundredThousandFiles() {
  static std::unique_ptr<Release> release =
      MakeRelease(std::vector<std::uint64_t>(100000, 64), /*prune=*/true);
  return *release;
}

Release& Selected(int which) {
  switch (which) {
    case 0:
      return SmallRelease();
    case 1:
      return LargeRelease();
    case 2:
      return HugeRelease();
    default:
      return ManySmallFiles();
  }
}

// A game folder with the launcher and its settings; everything else goes
// between iterations.
class GameFolder {
 public:
  explicit GameFolder(const Release& release, int threads = kParallel) {
    launcher_ = miren::testing::InstallLauncher(MIREN_LAUNCHER_PATH, folder_.path());
    miren::testing::WriteTestFile(folder_.path(), "launcher/launcher.ini",
                                  "[Patch]\r\nUrl = " + release.nginx->BaseUrl() +
                                      "\r\nThreads = " + std::to_string(threads) + "\r\n");
  }

  void RemoveGameFiles() { std::filesystem::remove_all(folder_.path() + "data"); }
  // Puts the release in place without downloading it: the next run hashes
  // every file and fills the cache.
  void CopyGameFiles(const Release& release) {
    std::filesystem::copy(release.root.path() + "data", folder_.path() + "data",
                          std::filesystem::copy_options::recursive);
  }
  void RemoveCache() { std::filesystem::remove(folder_.path() + "launcher/filecache.txt"); }

  Child PatchNow() { return Run({launcher_, "/patchnow"}); }

  std::string Report() const {
    return miren::testing::ReadTestFile(folder_.path() + "launcher/patchnow.txt");
  }
  const std::string& path() const { return folder_.path(); }

 private:
  ScopedTempDir folder_;
  std::string launcher_;
};

bool ReportSaysOk(const std::string& report) { return report.rfind("result ok\r\n", 0) == 0; }

void SetBytes(benchmark::State& state, const Release& release) {
  state.SetBytesProcessed(static_cast<std::int64_t>(release.bytes) *
                          static_cast<std::int64_t>(state.iterations()));
  state.counters["files"] = static_cast<double>(release.files.size());
}

void BM_PatchNowDownload(benchmark::State& state) {
  Release& release = Selected(static_cast<int>(state.range(0)));
  if (!release.nginx->running()) return state.SkipWithError(release.nginx->error().c_str());
  GameFolder game(release);
  long peakKiB = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game.RemoveGameFiles();
    game.RemoveCache();
    state.ResumeTiming();
    const Child child = game.PatchNow();
    peakKiB = std::max(peakKiB, child.maxRssKiB);
    if (!child.ok || !ReportSaysOk(game.Report())) {
      return state.SkipWithError(("patchnow failed: " + game.Report()).c_str());
    }
  }
  SetBytes(state, release);
  state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

void BM_Aria2cVerified(benchmark::State& state) {
  Release& release = Selected(static_cast<int>(state.range(0)));
  if (!release.nginx->running()) return state.SkipWithError(release.nginx->error().c_str());
  ScopedTempDir target;
  const std::string input = target.path() + "input.txt";
  {
    std::ofstream out(input);
    for (const BenchFile& file : release.files) {
      out << release.nginx->BaseUrl() << "/" << file.path << "\n  out=" << file.path
          << "\n  checksum=md5=" << file.md5 << "\n";
    }
  }
  const std::string dir = target.path() + "out";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
    const Child child =
        Run({"aria2c", "-q", "-i", input, "-d", dir, "-j", std::to_string(kParallel),
             "--check-integrity=true", "--allow-overwrite=true", "--auto-file-renaming=false"});
    if (!child.ok) return state.SkipWithError("aria2c failed");
  }
  SetBytes(state, release);
}

void BM_CurlParallelUnverified(benchmark::State& state) {
  Release& release = Selected(static_cast<int>(state.range(0)));
  if (!release.nginx->running()) return state.SkipWithError(release.nginx->error().c_str());
  ScopedTempDir target;
  const std::string config = target.path() + "curl.cfg";
  const std::string dir = target.path() + "out/";
  {
    std::ofstream out(config);
    for (const BenchFile& file : release.files) {
      out << "url = \"" << release.nginx->BaseUrl() << "/" << file.path << "\"\noutput = \"" << dir
          << file.path << "\"\n";
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
    const Child child = Run({"curl", "-s", "--fail", "--create-dirs", "--parallel",
                             "--parallel-max", std::to_string(kParallel), "--config", config});
    if (!child.ok) return state.SkipWithError("curl failed");
  }
  SetBytes(state, release);
}

// An unchanged folder with a warm cache: the run stats every file and reads none.
void BM_PatchNowWarmCheck(benchmark::State& state) {
  Release& release = ManySmallFiles();
  if (!release.nginx->running()) return state.SkipWithError(release.nginx->error().c_str());
  GameFolder game(release);
  if (!game.PatchNow().ok || !ReportSaysOk(game.Report())) {
    return state.SkipWithError("first run failed");
  }
  for (auto _ : state) {
    game.PatchNow();
    if (game.Report().find("\r\nneeded 0\r\n") == std::string::npos) {
      return state.SkipWithError("the warm run downloaded");
    }
  }
  state.counters["files"] = static_cast<double>(release.files.size());
}

void BM_FindStat(benchmark::State& state) {
  Release& release = ManySmallFiles();
  GameFolder game(release);
  if (!game.PatchNow().ok) return state.SkipWithError("first run failed");
  for (auto _ : state) Run({"find", game.path(), "-type", "f", "-printf", "%s %T@\n"});
  state.counters["files"] = static_cast<double>(release.files.size());
}

// The cold check hashes every file: the large set, already in place, no cache.
void BM_PatchNowColdCheck(benchmark::State& state) {
  Release& release = LargeRelease();
  if (!release.nginx->running()) return state.SkipWithError(release.nginx->error().c_str());
  GameFolder game(release);
  if (!game.PatchNow().ok || !ReportSaysOk(game.Report())) {
    return state.SkipWithError("first run failed");
  }
  for (auto _ : state) {
    state.PauseTiming();
    game.RemoveCache();
    state.ResumeTiming();
    game.PatchNow();
    if (game.Report().find("\r\nneeded 0\r\n") == std::string::npos) {
      return state.SkipWithError("the cold check downloaded");
    }
  }
  SetBytes(state, release);
}

void BM_Md5sum(benchmark::State& state) {
  Release& release = LargeRelease();
  std::vector<std::string> argv = {"md5sum"};
  for (const BenchFile& file : release.files) argv.push_back(release.root.path() + file.path);
  for (auto _ : state) Run(argv);
  SetBytes(state, release);
}

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// Every file hashed (no cache) by /patchnow, against md5sum over the same
// files in the same run, turn about; both read from the page cache.
// Counters: patchnow_GiBps, md5sum_GiBps, ratio (patchnow / md5sum).
void BM_PatchNowFullCheckVsMd5sum(benchmark::State& state) {
  Release& release = CheckRelease();
  if (!release.nginx->running()) return state.SkipWithError(release.nginx->error().c_str());
  GameFolder game(release);
  game.CopyGameFiles(release);
  std::vector<std::string> md5sum = {"md5sum"};
  for (const BenchFile& file : release.files) md5sum.push_back(game.path() + file.path);
  Run(md5sum);  // fills the page cache
  double ours = 0;
  double theirs = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    for (int side = 0; side < 2; ++side) {
      game.RemoveCache();
      const auto start = std::chrono::steady_clock::now();
      if ((side == 0) == oursFirst) {
        game.PatchNow();
        ours += Seconds(std::chrono::steady_clock::now() - start);
        if (game.Report().find("\r\nneeded 0\r\n") == std::string::npos) {
          return state.SkipWithError("the full check downloaded");
        }
      } else {
        if (!Run(md5sum).ok) return state.SkipWithError("md5sum failed");
        theirs += Seconds(std::chrono::steady_clock::now() - start);
      }
    }
    oursFirst = !oursFirst;
  }
  const double gib = static_cast<double>(release.bytes) / (1 << 30) * state.iterations();
  state.counters["patchnow_GiBps"] = gib / ours;
  state.counters["md5sum_GiBps"] = gib / theirs;
  state.counters["ratio"] = theirs / ours;
  state.counters["files"] = static_cast<double>(release.files.size());
}

// Peak memory of /patchnow over 100,000 files: the first run hashes them all
// and writes the cache; the measured runs find the folder unchanged.
void BM_PatchNowPeakMemoryUnchanged(benchmark::State& state) {
  Release& release = HundredThousandFiles();
  if (!release.nginx->running()) return state.SkipWithError(release.nginx->error().c_str());
  GameFolder game(release);
  game.CopyGameFiles(release);
  const Child first = game.PatchNow();
  if (!first.ok || game.Report().find("\r\nneeded 0\r\n") == std::string::npos) {
    return state.SkipWithError(("first run failed: " + game.Report()).c_str());
  }
  long peakKiB = 0;
  for (auto _ : state) {
    const Child child = game.PatchNow();
    peakKiB = std::max(peakKiB, child.maxRssKiB);
    if (game.Report().find("\r\nneeded 0\r\n") == std::string::npos) {
      return state.SkipWithError("the unchanged run downloaded");
    }
  }
  state.counters["first_run_peak_rss_MiB"] = static_cast<double>(first.maxRssKiB) / 1024.0;
  state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
  state.counters["files"] = static_cast<double>(release.files.size());
}

// 0: 2,000 files of 16-256 KiB; 1: 8 x 64 MiB; 2: 8 x 128 MiB (memory).
BENCHMARK(BM_PatchNowDownload)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Aria2cVerified)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_CurlParallelUnverified)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_PatchNowWarmCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FindStat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PatchNowColdCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Md5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PatchNowFullCheckVsMd5sum)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);
BENCHMARK(BM_PatchNowPeakMemoryUnchanged)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace miren

BENCHMARK_MAIN();
