// The processor an update costs over HTTPS next to plain HTTP: "Launcher
// /patchnow" installing 600 files of 16-160 KiB from empty, served by nginx
// on loopback with a certificate of a throw-away authority, at 1, 4, 16 and
// 32 workers, next to `curl --parallel --parallel-max 32` fetching the same
// files. Also the bytes an unchanged check costs against a server that
// compresses the manifest.
//
// The clients trust the authority through the system's CA bundle: each runs
// in a user and mount namespace of its own, where the bundle (the system's
// authorities plus the test one) is bound over
// /etc/ssl/certs/ca-certificates.crt. So the launcher and curl load the same
// full store, as on a player's machine.
//
// Counters: cpu_s (user + system seconds of the client process, the median
// of the repetitions is what to compare); for the check, bytes_per_check
// (what nginx sent, before TLS) and manifest_bytes (the manifest's size).
//
// The Windows build runs the same rows under Wine when MIREN_WINE_LAUNCHER
// names its Launcher.exe (and WINEPREFIX a prepared prefix); cpu_s is then
// the Windows process alone, without wineserver.
//
// Run by hand: build/release/bench/https_cpu_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_digest.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace miren {
namespace {

using miren::testing::NginxServer;
using miren::testing::ScopedTempDir;

constexpr int kCurlParallel = 32;
constexpr char kSystemBundle[] = "/etc/ssl/certs/ca-certificates.crt";

struct Measured {
  bool ok = false;
  double cpuSeconds = 0;
};

// Runs a program with its output thrown away; reports its processor time.
Measured Run(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  Measured measured;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return measured;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  measured.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  measured.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return measured;
}

void WriteNoise(const std::string& path, std::uint64_t size, std::uint64_t seed) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::vector<std::uint64_t> block((size + 7) / 8);
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::uint64_t& word : block) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    word = state;
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(size));
}

// A release, its authority, the bundle that trusts it, and nginx serving
// the release over HTTP and HTTPS, both compressing the manifest.
struct Site {
  ScopedTempDir release;
  ScopedTempDir tls;
  std::vector<std::string> paths;
  std::uint64_t manifestBytes = 0;
  std::string bundle;
  std::string bytesLog;
  std::unique_ptr<NginxServer> plain;
  std::unique_ptr<NginxServer> secure;
  std::string error;

  NginxServer& Server(bool https) const { return https ? *secure : *plain; }
};

std::unique_ptr<Site> MakeSite(int files, std::uint64_t minBytes, std::uint64_t maxBytes) {
  auto site = std::make_unique<Site>();
  std::string manifest = "version 1\n";
  std::uint64_t state = 12345;
  for (int i = 0; i < files; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const std::uint64_t size = minBytes + (state >> 33) % (maxBytes - minBytes + 1);
    const std::string path = "data/" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".bin";
    const std::string native = site->release.path() + path;
    WriteNoise(native, size, i + 1);
    manifest +=
        "file " + platform::ComputeFileMd5(native) + " " + std::to_string(size) + " " + path + "\n";
    site->paths.push_back(path);
  }
  miren::testing::WriteTestFile(site->release.path(), "manifest.txt", manifest);
  site->manifestBytes = manifest.size();

  miren::testing::TestCertificates certificates;
  if (!miren::testing::MakeTestCertificates(site->tls.path(), &certificates)) {
    site->error = "openssl could not make the test authority";
    return site;
  }
  site->bundle = site->tls.path() + "bundle.pem";
  {
    std::ofstream bundle(site->bundle, std::ios::binary);
    bundle << std::ifstream(kSystemBundle, std::ios::binary).rdbuf();
    bundle << std::ifstream(certificates.authority, std::ios::binary).rdbuf();
  }
  site->bytesLog = site->tls.path() + "bytes.log";
  miren::testing::NginxOptions options;
  options.workerProcesses = 4;
  options.gzip = true;
  options.bytesLog = site->bytesLog;
  site->plain = std::make_unique<NginxServer>(site->release.path(), options);
  options.certificate = certificates.certificate;
  options.privateKey = certificates.privateKey;
  site->secure = std::make_unique<NginxServer>(site->release.path(), options);
  if (!site->plain->running()) site->error = site->plain->error();
  if (!site->secure->running()) site->error = site->secure->error();
  return site;
}

// 600 files of 16-160 KiB: the from-empty install.
Site& InstallSite() {
  static std::unique_ptr<Site> site = MakeSite(600, 16 * 1024, 160 * 1024);
  return *site;
}

// 2,000 small files: what matters for the unchanged check is the manifest.
Site& CheckSite() {
  static std::unique_ptr<Site> site = MakeSite(2000, 1024, 4096);
  return *site;
}

// `argv` run where the system bundle is `bundle`.
std::vector<std::string> Trusting(const std::string& bundle, std::vector<std::string> argv) {
  std::vector<std::string> wrapped = {
      "unshare",
      "--user",
      "--map-root-user",
      "--mount",
      "sh",
      "-c",
      std::string("mount --bind \"$0\" ") + kSystemBundle + " && exec \"$@\"",
      bundle};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

// The Windows launcher under Wine when the environment names one.
const char* WineLauncher() { return std::getenv("MIREN_WINE_LAUNCHER"); }

class GameFolder {
 public:
  GameFolder(const std::string& baseUrl, int threads, bool wine) : wine_(wine) {
    launcher_ = miren::testing::InstallLauncher(wine ? WineLauncher() : MIREN_LAUNCHER_PATH,
                                                folder_.path());
    miren::testing::WriteTestFile(
        folder_.path(), "launcher/launcher.ini",
        "[Patch]\r\nUrl = " + baseUrl + "\r\nThreads = " + std::to_string(threads) + "\r\n");
  }

  void RemoveGameFiles() {
    std::filesystem::remove_all(folder_.path() + "data");
    std::filesystem::remove(folder_.path() + "launcher/filecache.txt");
  }

  Measured PatchNow(const Site& site) {
    std::vector<std::string> argv = {launcher_, "/patchnow"};
    if (wine_) argv.insert(argv.begin(), "wine");
    return Run(Trusting(site.bundle, argv));
  }

  std::string Report() const {
    return miren::testing::ReadTestFile(folder_.path() + "launcher/patchnow.txt");
  }

 private:
  bool wine_;
  ScopedTempDir folder_;
  std::string launcher_;
};

bool ReportSaysOk(const std::string& report) { return report.rfind("result ok\r\n", 0) == 0; }

// range(0): 0 plain HTTP, 1 HTTPS; range(1): workers; range(2): 1 under Wine.
void BM_LauncherInstallCpu(benchmark::State& state) {
  const bool https = state.range(0) == 1;
  const bool wine = state.range(2) == 1;
  if (wine && WineLauncher() == nullptr) return state.SkipWithError("MIREN_WINE_LAUNCHER unset");
  Site& site = InstallSite();
  if (!site.error.empty()) return state.SkipWithError(site.error.c_str());
  GameFolder game(site.Server(https).BaseUrl(), static_cast<int>(state.range(1)), wine);
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game.RemoveGameFiles();
    state.ResumeTiming();
    const Measured run = game.PatchNow(site);
    if (!run.ok || !ReportSaysOk(game.Report())) {
      return state.SkipWithError(("patchnow failed: " + game.Report()).c_str());
    }
    cpu += run.cpuSeconds;
  }
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}

// range(0): 0 plain HTTP, 1 HTTPS.
void BM_CurlParallelCpu(benchmark::State& state) {
  const bool https = state.range(0) == 1;
  Site& site = InstallSite();
  if (!site.error.empty()) return state.SkipWithError(site.error.c_str());
  ScopedTempDir target;
  const std::string config = target.path() + "curl.cfg";
  const std::string dir = target.path() + "out/";
  {
    std::ofstream out(config);
    for (const std::string& path : site.paths) {
      out << "url = \"" << site.Server(https).BaseUrl() << "/" << path << "\"\noutput = \"" << dir
          << path << "\"\n";
    }
  }
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
    const Measured run = Run(Trusting(
        site.bundle, {"curl", "-s", "--fail", "--create-dirs", "--parallel", "--parallel-max",
                      std::to_string(kCurlParallel), "--config", config}));
    if (!run.ok) return state.SkipWithError("curl failed");
    cpu += run.cpuSeconds;
  }
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}

std::uint64_t LoggedBytes(const std::string& log) {
  std::istringstream lines(miren::testing::ReadTestFile(log));
  std::string path;
  std::uint64_t bytes = 0;
  std::uint64_t total = 0;
  while (lines >> path >> bytes) total += bytes;
  return total;
}

// An unchanged folder checked against the compressing server over HTTPS.
// range(0): 1 under Wine.
void BM_UnchangedCheckBytes(benchmark::State& state) {
  const bool wine = state.range(0) == 1;
  if (wine && WineLauncher() == nullptr) return state.SkipWithError("MIREN_WINE_LAUNCHER unset");
  Site& site = CheckSite();
  if (!site.error.empty()) return state.SkipWithError(site.error.c_str());
  GameFolder game(site.secure->BaseUrl(), 4, wine);
  if (!game.PatchNow(site).ok || !ReportSaysOk(game.Report())) {
    return state.SkipWithError(("first run failed: " + game.Report()).c_str());
  }
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(site.bytesLog, std::ios::trunc).close();
    state.ResumeTiming();
    game.PatchNow(site);
    if (game.Report().find("\r\nneeded 0\r\n") == std::string::npos) {
      return state.SkipWithError("the unchanged check downloaded");
    }
    state.PauseTiming();
    // nginx writes its log line after the answer went out; it has by the
    // time the launcher, which read the answer, ended.
    bytes += LoggedBytes(site.bytesLog);
    state.ResumeTiming();
  }
  state.counters["bytes_per_check"] = static_cast<double>(bytes) / state.iterations();
  state.counters["manifest_bytes"] = static_cast<double>(site.manifestBytes);
}

void InstallArguments(benchmark::internal::Benchmark* b, int wine) {
  for (int https : {0, 1}) {
    for (int workers : {1, 4, 16, 32}) b->Args({https, workers, wine});
  }
}

BENCHMARK(BM_LauncherInstallCpu)
    ->Apply([](benchmark::internal::Benchmark* b) { InstallArguments(b, 0); })
    ->ArgNames({"https", "workers", "wine"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CurlParallelCpu)
    ->ArgName("https")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LauncherInstallCpu)
    ->Apply([](benchmark::internal::Benchmark* b) { InstallArguments(b, 1); })
    ->ArgNames({"https", "workers", "wine"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UnchangedCheckBytes)
    ->ArgName("wine")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace miren

BENCHMARK_MAIN();
