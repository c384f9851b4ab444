// Delta delivery against nginx on loopback, each figure against the goal it
// serves: the bytes of a pack update and of a fresh install (from nginx's
// access log), one byte changed in a large random file, a download killed
// halfway and run again, the wall time of the pack update next to today's
// whole-file update (the same launcher with "[Patch] Delta = 0"), the wall
// time of publishing the pack (publish_s, publish2_s: bound by zstd level 19
// on the processors patchtool has), the speed of cutting and hashing a local
// file, and the peak memory of a large update.
//
// Run by hand: build/release/bench/delta_bench. MIREN_DELTA_BENCH_SCALE=0.1
// makes every file a tenth of its size, for a quick look.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/delta_pack_fixture.h"
#include "patch/delta/file_cutter.h"
#include "patch/delta/local_cut.h"
#include "platform/file_digest.h"
#include "platform/sha256.h"
#include "tests/support/files.h"
#include "tests/support/nginx_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace miren {
namespace {

using miren::testing::NginxServer;
using miren::testing::ScopedTempDir;
using Clock = std::chrono::steady_clock;

double Scale() {
  const char* text = std::getenv("MIREN_DELTA_BENCH_SCALE");
  const double scale = text ? std::atof(text) : 1.0;
  return scale > 0 ? scale : 1.0;
}

std::uint64_t Scaled(std::uint64_t bytes) { return static_cast<std::uint64_t>(bytes * Scale()); }

struct Child {
  bool ok = false;
  long maxRssKiB = 0;
  double seconds = 0;
};

pid_t Spawn(const std::vector<std::string>& argv) {
  // The child's peak memory starts from this process's until it executes
  // the program: the large buffers this process once held must not count,
  // nor the free heap the allocator kept of them.
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

Child Wait(pid_t pid, Clock::time_point start) {
  Child child;
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    child.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    child.maxRssKiB = usage.ru_maxrss;
  }
  child.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return child;
}

Child Run(const std::vector<std::string>& argv) {
  const auto start = Clock::now();
  return Wait(Spawn(argv), start);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Noise(std::uint64_t size, std::uint64_t seed) {
  bench::Random random(seed);
  std::string bytes;
  bench::AppendNoise(random, static_cast<std::size_t>(size), &bytes);
  return bytes;
}

// A release folder, the web root it is published into and nginx serving that.
class Site {
 public:
  Site() {
    miren::testing::NginxOptions options;
    options.workerProcesses = 4;
    options.accessLog = true;
    nginx_ = std::make_unique<NginxServer>(web_.path(), options);
  }
  bool running() const { return nginx_->running(); }
  const std::string& release() const { return release_.path(); }
  std::string url() const { return nginx_->BaseUrl() + "/"; }

  bool Publish(int version) {
    if (!Run({MIREN_PATCHTOOL_PATH, "manifest", release_.path(), "--version",
              std::to_string(version)})
             .ok) {
      return false;
    }
    const Child publish = Run({MIREN_PATCHTOOL_PATH, "publish", release_.path(), web_.path()});
    publishSeconds_ = publish.seconds;
    return publish.ok;
  }
  // Wall time of the last "patchtool publish" (its chunks compressed on every processor it has).
  double publishSeconds() const { return publishSeconds_; }

  // Body bytes nginx sent since the last call.
  std::uint64_t BytesSent() {
    std::ifstream log(nginx_->accessLogPath());
    std::string line;
    std::uint64_t total = 0;
    std::size_t index = 0;
    while (std::getline(log, line)) {
      if (index++ < linesSeen_) continue;
      std::istringstream fields(line);
      std::string uri;
      int status = 0;
      std::uint64_t body = 0;
      fields >> uri >> status >> body;
      if (uri != "/manifest.txt") total += body;
    }
    linesSeen_ = index;
    return total;
  }

 private:
  ScopedTempDir release_;
  ScopedTempDir web_;
  std::unique_ptr<NginxServer> nginx_;
  std::size_t linesSeen_ = 0;
  double publishSeconds_ = 0;
};

class GameFolder {
 public:
  GameFolder(const Site& site, bool delta) {
    launcher_ = miren::testing::InstallLauncher(MIREN_LAUNCHER_PATH, folder_.path());
    miren::testing::WriteTestFile(
        folder_.path(), "launcher/launcher.ini",
        "[Patch]\r\nUrl = " + site.url() + "\r\nDelta = " + (delta ? "1" : "0") + "\r\n");
  }
  std::vector<std::string> PatchNowArgv() const { return {launcher_, "/patchnow"}; }
  Child PatchNow() const { return Run(PatchNowArgv()); }
  bool ReportOk() const {
    return miren::testing::ReadTestFile(folder_.path() + "launcher/patchnow.txt")
               .rfind("result ok\r\n", 0) == 0;
  }
  const std::string& path() const { return folder_.path(); }

  // Saves the game files and the launcher's state, to go back to later.
  void Save() {
    std::filesystem::remove_all(saved_.path() + "copy");
    std::filesystem::copy(folder_.path(), saved_.path() + "copy",
                          std::filesystem::copy_options::recursive);
    Stamp(folder_.path(), saved_.path() + "copy/");
  }
  void Restore() {
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      if (entry.path().filename() != "Launcher") std::filesystem::remove_all(entry.path());
    }
    std::filesystem::copy(saved_.path() + "copy", folder_.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    Stamp(saved_.path() + "copy/", folder_.path());
  }

 private:
  // Copies keep their times, so the file cache still vouches for them.
  static void Stamp(const std::string& from, const std::string& to) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
      const auto relative = std::filesystem::relative(entry.path(), from);
      std::filesystem::last_write_time(to / relative, entry.last_write_time());
    }
  }

  ScopedTempDir folder_;
  ScopedTempDir saved_;
  std::string launcher_;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The pack: a fresh install, then the update to release 2 with delta
// delivery and the whole-file update of today, three times each.
void BM_PackUpdate(benchmark::State& state) {
  Site site;
  if (!site.running()) return state.SkipWithError("nginx is not running");
  const std::vector<bench::PackEntry> v1 = bench::PackEntries(Scaled(181600000));
  const std::string pack1 = bench::PackBytes(v1);
  const std::string pack2 = bench::PackBytes(bench::EditedEntries(v1));
  WriteBytes(site.release() + "data/pack.mpk", pack1);
  if (!site.Publish(1)) return state.SkipWithError("publish 1 failed");
  state.counters["publish_s"] = site.publishSeconds();
  site.BytesSent();
  GameFolder delta(site, true);
  GameFolder whole(site, false);
  for (auto _ : state) {
    const Child fresh = delta.PatchNow();
    if (!fresh.ok || !delta.ReportOk()) return state.SkipWithError("fresh install failed");
    state.counters["fresh_MB"] = static_cast<double>(site.BytesSent()) / 1e6;
    whole.PatchNow();
    site.BytesSent();
    delta.Save();
    whole.Save();
    WriteBytes(site.release() + "data/pack.mpk", pack2);
    if (!site.Publish(2)) return state.SkipWithError("publish 2 failed");
    state.counters["publish2_s"] = site.publishSeconds();
    std::vector<double> deltaSeconds;
    std::vector<double> wholeSeconds;
    for (int round = 0; round < 3; ++round) {
      delta.Restore();
      whole.Restore();
      const Child d = delta.PatchNow();
      if (!d.ok || !delta.ReportOk()) return state.SkipWithError("delta update failed");
      state.counters["update_MB"] = static_cast<double>(site.BytesSent()) / 1e6;
      const Child w = whole.PatchNow();
      if (!w.ok || !whole.ReportOk()) return state.SkipWithError("whole update failed");
      state.counters["whole_update_MB"] = static_cast<double>(site.BytesSent()) / 1e6;
      deltaSeconds.push_back(d.seconds);
      wholeSeconds.push_back(w.seconds);
    }
    state.counters["pack_MB"] = static_cast<double>(pack2.size()) / 1e6;
    state.counters["fresh_ratio"] =
        state.counters["fresh_MB"] * 1e6 / static_cast<double>(pack1.size());
    state.counters["update_ms"] = Median(deltaSeconds) * 1000;
    state.counters["whole_update_ms"] = Median(wholeSeconds) * 1000;
    state.counters["time_ratio"] = Median(deltaSeconds) / Median(wholeSeconds);
    // Both updates prove the new file by its MD5, which one core computes
    // in order: the MD5 of the pack alone, in memory, over the whole update.
    std::vector<double> md5Seconds;
    for (int round = 0; round < 3; ++round) {
      const auto start = Clock::now();
      platform::Md5Stream md5;
      md5.Add(pack2.data(), pack2.size());
      benchmark::DoNotOptimize(md5.Finish());
      md5Seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["md5_ms"] = Median(md5Seconds) * 1000;
    state.counters["md5_bound_ratio"] = Median(md5Seconds) / Median(wholeSeconds);
  }
}
BENCHMARK(BM_PackUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);

// One byte changed in the middle of a 200 MiB random file.
void BM_OneByteChange(benchmark::State& state) {
  Site site;
  if (!site.running()) return state.SkipWithError("nginx is not running");
  std::string bytes = Noise(Scaled(200ull << 20), 5);
  WriteBytes(site.release() + "data/big.bin", bytes);
  if (!site.Publish(1)) return state.SkipWithError("publish 1 failed");
  GameFolder game(site, true);
  for (auto _ : state) {
    if (!game.PatchNow().ok || !game.ReportOk()) return state.SkipWithError("install failed");
    site.BytesSent();
    bytes[bytes.size() / 2] ^= 0x5a;
    WriteBytes(site.release() + "data/big.bin", bytes);
    if (!site.Publish(2)) return state.SkipWithError("publish 2 failed");
    if (!game.PatchNow().ok || !game.ReportOk()) return state.SkipWithError("update failed");
    state.counters["update_KiB"] = static_cast<double>(site.BytesSent()) / 1024;
  }
}
BENCHMARK(BM_OneByteChange)->Iterations(1)->Unit(benchmark::kMillisecond);

// "/patchnow" killed once its ".part" holds half the file, then run again:
// bytes sent for both runs over the file's size. Arg 1: with its chunk
// index; 0: the whole file (Range and If-Range).
void BM_KilledHalfwayThenResumed(benchmark::State& state) {
  Site site;
  if (!site.running()) return state.SkipWithError("nginx is not running");
  const std::uint64_t size = Scaled(200ull << 20);
  WriteBytes(site.release() + "data/big.bin", Noise(size, 6));
  if (!site.Publish(1)) return state.SkipWithError("publish failed");
  site.BytesSent();
  GameFolder game(site, state.range(0) == 1);
  const std::string part = game.path() + "data/big.bin.part";
  for (auto _ : state) {
    const pid_t pid = Spawn(game.PatchNowArgv());
    std::error_code error;
    while (std::filesystem::file_size(part, error) < size / 2 || error) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return state.SkipWithError("ended before half");
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!game.PatchNow().ok || !game.ReportOk()) return state.SkipWithError("second run failed");
    state.counters["fetched_ratio"] =
        static_cast<double>(site.BytesSent()) / static_cast<double>(size);
  }
}
BENCHMARK(BM_KilledHalfwayThenResumed)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A fresh install of a 200 MiB random file: wall time from its chunks (arg
// 1) and as the whole file (arg 0).
void BM_FreshInstall(benchmark::State& state) {
  Site site;
  if (!site.running()) return state.SkipWithError("nginx is not running");
  WriteBytes(site.release() + "data/big.bin", Noise(Scaled(200ull << 20), 10));
  if (!site.Publish(1)) return state.SkipWithError("publish failed");
  GameFolder game(site, state.range(0) == 1);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(game.path() + "data");
    std::filesystem::remove(game.path() + "launcher/filecache.txt");
    state.ResumeTiming();
    if (!game.PatchNow().ok || !game.ReportOk()) return state.SkipWithError("install failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(Scaled(200ull << 20)) * state.iterations());
}
BENCHMARK(BM_FreshInstall)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

// Cutting and hashing a file in the page cache, as the launcher cuts the
// file in place: bytes per second on one core. What bounds it: the same
// bytes only hashed with SHA-256 chunk by chunk (sha256_only_MBps) and only
// cut (cut_only_MBps), both in memory on this core.
void BM_CutAndHash(benchmark::State& state) {
  ScopedTempDir folder;
  const std::string path = folder.path() + "local.bin";
  const std::uint64_t size = Scaled(1ull << 30);
  const std::string bytes = Noise(size, 8);
  WriteBytes(path, bytes);
  std::vector<std::size_t> cuts;
  const auto cutStart = Clock::now();
  const delta::Chunker chunker(delta::kDefaultChunkParams);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = chunker.NextCut(
        reinterpret_cast<const unsigned char*>(bytes.data()) + at, bytes.size() - at);
    cuts.push_back(length);
    at += length;
  }
  const double cutSeconds = std::chrono::duration<double>(Clock::now() - cutStart).count();
  const auto hashStart = Clock::now();
  std::size_t at = 0;
  for (std::size_t length : cuts) {
    platform::Sha256Digest digest;
    platform::ComputeSha256(bytes.data() + at, length, &digest);
    benchmark::DoNotOptimize(digest);
    at += length;
  }
  const double hashSeconds = std::chrono::duration<double>(Clock::now() - hashStart).count();
  for (auto _ : state) {
    std::size_t chunks = 0;
    delta::CutFile(path, delta::kDefaultChunkParams, [&](const delta::CutChunk&) {
      ++chunks;
      return true;
    });
    benchmark::DoNotOptimize(chunks);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
  state.counters["cut_only_MBps"] = static_cast<double>(size) / cutSeconds / 1e6;
  state.counters["sha256_only_MBps"] = static_cast<double>(size) / hashSeconds / 1e6;
}
BENCHMARK(BM_CutAndHash)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same file cut on several threads as the launcher cuts a large file in
// place (arg: threads); per_core_MBps is the speed over the threads used.
void BM_CutOnThreads(benchmark::State& state) {
  ScopedTempDir folder;
  const std::string path = folder.path() + "local.bin";
  const std::uint64_t size = Scaled(1ull << 30);
  WriteBytes(path, Noise(size, 8));
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    const std::vector<delta::LocalChunk> chunks =
        delta::CutLocalFile(path, delta::kDefaultChunkParams, {}, delta::CutPlan{threads});
    benchmark::DoNotOptimize(chunks.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
  state.counters["per_core_MBps"] = benchmark::Counter(
      static_cast<double>(size) / 1e6 / threads * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CutOnThreads)->Arg(1)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// Peak memory of the launcher updating a 2 GiB file with one change.
void BM_PeakMemoryOfALargeUpdate(benchmark::State& state) {
  Site site;
  if (!site.running()) return state.SkipWithError("nginx is not running");
  const std::string path = site.release() + "data/huge.bin";
  const std::uint64_t size = Scaled(2ull << 30);
  // Written and dropped: a child spawned from a process holding 2 GiB
  // would count those pages as its own.
  WriteBytes(path, Noise(size, 9));
  if (!site.Publish(1)) return state.SkipWithError("publish 1 failed");
  GameFolder game(site, true);
  for (auto _ : state) {
    const Child fresh = game.PatchNow();
    if (!fresh.ok || !game.ReportOk()) return state.SkipWithError("install failed");
    state.counters["fresh_peak_MiB"] = static_cast<double>(fresh.maxRssKiB) / 1024;
    {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(size / 3));
      file.put('!');
    }
    if (!site.Publish(2)) return state.SkipWithError("publish 2 failed");
    const Child update = game.PatchNow();
    if (!update.ok || !game.ReportOk()) return state.SkipWithError("update failed");
    state.counters["update_peak_MiB"] = static_cast<double>(update.maxRssKiB) / 1024;
  }
}
BENCHMARK(BM_PeakMemoryOfALargeUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace miren

BENCHMARK_MAIN();
