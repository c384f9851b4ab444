// The processor an update costs over HTTPS next to plain HTTP: "Launcher
// /patchnow" installing 600 files of 16-160 KiB from empty, served by nginx
// on loopback with a certificate of a throw-away authority, at 1, 4, 16 and
// 32 workers, next to `curl --parallel --parallel-max 32` fetching the same
// files. HTTPS twice: with nginx's default protocols (up to TLS 1.2 in
// Debian 12's nginx) and with TLS 1.3 offered too ("https13"). Also the bytes an unchanged check
// costs against a server that compresses the manifest.
//
// The clients trust the authority through the system's CA bundle: each runs
// in a user and mount namespace of its own, where the bundle (the system's
// authorities plus the test one) is bound over
// /etc/ssl/certs/ca-certificates.crt. So the launcher and curl load the same
// full store, as on a player's machine.
//
// Counters: cpu_s (user + system seconds of the client process; medians of
// runs that take turns, see each benchmark); for the check, bytes_per_check
// (what nginx sent, before TLS), uncompressed_bytes (the same request not
// asking for compression, as the launcher sent it before), their ratio, and
// manifest_bytes (the manifest's size).
//
// The Windows build runs the same rows under Wine when MIREN_WINE_LAUNCHER
// names its Launcher.exe (through scripts/wine-run; give WINEPREFIX a
// prefix of the benchmark's own: the namespace's wineserver is not the one
// outside). cpu_s is then the Windows process alone, without wineserver.
//
// Run by hand: build/release/bench/https_cpu_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "platform/file_digest.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trusting_namespace.h"

namespace miren {
namespace {

using miren::testing::NginxServer;
using miren::testing::ScopedTempDir;

constexpr int kCurlParallel = 32;

using bench::Run;
using Measured = bench::Child;
using bench::WriteNoise;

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
  std::unique_ptr<NginxServer> secure;    // nginx's default protocols
  std::unique_ptr<NginxServer> secure13;  // TLS 1.3 offered too
  std::string error;

  // By name: Wine checks a certificate's names but not its addresses.
  std::string BaseUrl(bool https, bool tls13 = false) const {
    std::string url = (https ? (tls13 ? *secure13 : *secure) : *plain).BaseUrl();
    return url.replace(url.find("127.0.0.1"), 9, "localhost");
  }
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
  site->bundle = miren::testing::WriteTrustingBundle(site->tls.path(), certificates.authority);
  site->bytesLog = site->tls.path() + "bytes.log";
  miren::testing::NginxOptions options;
  options.workerProcesses = 4;
  options.gzip = true;
  options.bytesLog = site->bytesLog;
  site->plain = std::make_unique<NginxServer>(site->release.path(), options);
  options.certificate = certificates.certificate;
  options.privateKey = certificates.privateKey;
  site->secure = std::make_unique<NginxServer>(site->release.path(), options);
  options.tlsProtocols = "TLSv1.2 TLSv1.3";
  site->secure13 = std::make_unique<NginxServer>(site->release.path(), options);
  for (const NginxServer* server : {site->plain.get(), site->secure.get(), site->secure13.get()}) {
    if (!server->running()) site->error = server->error();
  }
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

using miren::testing::TrustingArgv;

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
    if (wine_) argv.insert(argv.begin(), MIREN_WINE_RUN);
    return Run(TrustingArgv(site.bundle, argv));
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

constexpr int kWorkerCounts[] = {1, 4, 16, 32};

// Every scheme and worker count in one iteration, in an order that turns
// each time, so the load of a shared machine weighs on all of them alike.
// range(0): 1 under Wine. Counters: cpu_s of each (medians), and the
// ratios the goals are about.
void BM_LauncherInstallCpu(benchmark::State& state) {
  const bool wine = state.range(0) == 1;
  if (wine && WineLauncher() == nullptr) return state.SkipWithError("MIREN_WINE_LAUNCHER unset");
  Site& site = InstallSite();
  if (!site.error.empty()) return state.SkipWithError(site.error.c_str());
  struct Row {
    std::string name;
    std::unique_ptr<GameFolder> game;
    std::vector<double> cpu;
  };
  std::vector<Row> rows;
  for (const char* scheme : {"http", "https", "https13"}) {
    const bool https = scheme != std::string("http");
    const bool tls13 = scheme == std::string("https13");
    for (int workers : kWorkerCounts) {
      rows.push_back({scheme + std::string("_w") + std::to_string(workers),
                      std::make_unique<GameFolder>(site.BaseUrl(https, tls13), workers, wine),
                      {}});
    }
  }
  size_t turn = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < rows.size(); ++k) {
      Row& row = rows[(turn + k) % rows.size()];
      row.game->RemoveGameFiles();
      const Measured run = row.game->PatchNow(site);
      if (!run.ok || !ReportSaysOk(row.game->Report())) {
        return state.SkipWithError((row.name + " failed: " + row.game->Report()).c_str());
      }
      row.cpu.push_back(run.cpuSeconds);
    }
    turn += 3;
  }
  std::map<std::string, double> median;
  for (const Row& row : rows) median[row.name] = state.counters[row.name] = Median(row.cpu);
  for (const std::string scheme : {"https", "https13"}) {
    state.counters[scheme + "_w32/http_w32"] = median[scheme + "_w32"] / median["http_w32"];
    state.counters[scheme + "_w16/_w4"] = median[scheme + "_w16"] / median[scheme + "_w4"];
    state.counters[scheme + "_w32/_w4"] = median[scheme + "_w32"] / median[scheme + "_w4"];
  }
}

// HTTP and HTTPS turn about. Counters: http_cpu_s, https_cpu_s (medians).
void BM_CurlParallelCpu(benchmark::State& state) {
  Site& site = InstallSite();
  if (!site.error.empty()) return state.SkipWithError(site.error.c_str());
  ScopedTempDir target;
  const std::string dir = target.path() + "out/";
  std::vector<double> cpu[2];
  for (int https : {0, 1}) {
    std::ofstream out(target.path() + "curl" + std::to_string(https) + ".cfg");
    for (const std::string& path : site.paths) {
      out << "url = \"" << site.BaseUrl(https == 1) << "/" << path << "\"\noutput = \"" << dir
          << path << "\"\n";
    }
  }
  int first = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const int https = (first + k) % 2;
      std::filesystem::remove_all(dir);
      const Measured run = Run(
          TrustingArgv(site.bundle, {"curl", "-s", "--fail", "--create-dirs", "--parallel",
                                     "--parallel-max", std::to_string(kCurlParallel), "--config",
                                     target.path() + "curl" + std::to_string(https) + ".cfg"}));
      if (!run.ok) return state.SkipWithError("curl failed");
      cpu[https].push_back(run.cpuSeconds);
    }
    first = 1 - first;
  }
  state.counters["http_cpu_s"] = Median(cpu[0]);
  state.counters["https_cpu_s"] = Median(cpu[1]);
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
  GameFolder game(site.BaseUrl(true), 4, wine);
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
  // The same request without asking for compression: what a check cost
  // before the launcher asked.
  std::ofstream(site.bytesLog, std::ios::trunc).close();
  Run(TrustingArgv(site.bundle,
                   {"curl", "-s", "-o", "/dev/null", site.BaseUrl(true) + "/manifest.txt"}));
  const std::uint64_t uncompressed = LoggedBytes(site.bytesLog);
  const double perCheck = static_cast<double>(bytes) / state.iterations();
  state.counters["bytes_per_check"] = perCheck;
  state.counters["uncompressed_bytes"] = static_cast<double>(uncompressed);
  state.counters["ratio"] = uncompressed > 0 ? perCheck / static_cast<double>(uncompressed) : 0;
  state.counters["manifest_bytes"] = static_cast<double>(site.manifestBytes);
}

BENCHMARK(BM_LauncherInstallCpu)
    ->ArgName("wine")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_CurlParallelCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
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
