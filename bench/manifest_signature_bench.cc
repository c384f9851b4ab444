// The cost of signed releases.
// - Reading a manifest of 50,000 and 100,000 files (100,000 and 200,000
//   lines with their "sha256" lines): parsed alone, and parsed with the
//   signature checked as the launcher does it (on a second thread beside
//   the parse). The goal: the check adds at most 1 ms. The check alone, on
//   one thread, is shown too.
// - The check beside the parse, taken apart: each thread's CPU time and how
//   long the parse, once done, waits for the check.
// - One 128 MiB download from a loopback server, checked by its MD5 (an
//   unsigned manifest) and by the SHA-256 of a signed one: CPU time of the
//   downloading thread (counter thread_cpu_ms; the goal: at most 10 % more
//   when signed).
//
// Run by hand: build/release/bench/manifest_signature_bench
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "patch/download.h"
#include "patch/manifest_trust.h"
#include "platform/http.h"
#include "platform/sha256.h"
#include "tests/support/http_test_server.h"
#include "tests/support/signed_release.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

struct SignedManifest {
  std::string text;
  std::string publicKey;
};

const SignedManifest& Manifest(int files) {
  static std::map<int, std::unique_ptr<SignedManifest>> made;
  auto& slot = made[files];
  if (slot) return *slot;
  slot = std::make_unique<SignedManifest>();
  std::string body = "version 1042\nmaintenance 0\n";
  std::string sha256;
  for (int i = 0; i < files; ++i) {
    const std::string path =
        "data\\maps\\" + std::to_string(i % 97) + "\\tile" + std::to_string(i) + ".bin";
    body += "file 0cc175b9c0f1b6a831c399e269772661 " + std::to_string(1000 + i) + " " + path + "\n";
    platform::Sha256Digest digest{};
    platform::ComputeSha256(path.data(), path.size(), &digest);
    sha256 += Sha256Line(platform::Sha256Hex(digest), path);
  }
  platform::SigningKey key;
  key.Generate();
  slot->text = miren::testing::SignedText(body + sha256, key);
  slot->publicKey = PublicKeyText(key.publicKey());
  return *slot;
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Arguments: files, and 1 to check the signature.
void BM_ReadManifest(benchmark::State& state) {
  const SignedManifest& manifest = Manifest(static_cast<int>(state.range(0)));
  ManifestChecks checks;
  if (state.range(1) == 1) checks.keys = ParseTrustedKeys(manifest.publicKey);
  for (auto _ : state) {
    PatchManifest parsed;
    std::string error;
    if (!ReadCheckedManifest(manifest.text, checks, &parsed, &error)) {
      return state.SkipWithError(error.c_str());
    }
    benchmark::DoNotOptimize(parsed.files);
  }
  state.counters["MiB"] = static_cast<double>(manifest.text.size()) / (1024.0 * 1024.0);
}

// The check alone, on the calling thread.
void BM_SignatureCheckAlone(benchmark::State& state) {
  const SignedManifest& manifest = Manifest(static_cast<int>(state.range(0)));
  const TrustedKeys keys = ParseTrustedKeys(manifest.publicKey);
  for (auto _ : state) {
    ManifestSignature found;
    if (!FindManifestSignature(manifest.text, &found) ||
        !SignatureMatches(manifest.text, found, keys.keys)) {
      return state.SkipWithError("the signature does not check");
    }
  }
}

// The launcher's way, taken apart: the check on its own thread while the
// calling thread parses. Counters: the CPU time of each thread and how long
// the parse, once done, waits for the check (what signing adds to reading).
void BM_CheckBesideTheParse(benchmark::State& state) {
  const SignedManifest& manifest = Manifest(static_cast<int>(state.range(0)));
  const TrustedKeys keys = ParseTrustedKeys(manifest.publicKey);
  double parseCpuMs = 0;
  double checkCpuMs = 0;
  double waitMs = 0;
  for (auto _ : state) {
    bool valid = false;
    double checkCpu = 0;
    std::thread checker([&] {
      const double start = ThreadCpuMs();
      ManifestSignature found;
      valid = FindManifestSignature(manifest.text, &found) &&
              SignatureMatches(manifest.text, found, keys.keys);
      checkCpu = ThreadCpuMs() - start;
    });
    const double parseStart = ThreadCpuMs();
    PatchManifest parsed;
    ParseManifest(manifest.text, &parsed);
    AttachSha256Digests(manifest.text, &parsed);
    parseCpuMs += ThreadCpuMs() - parseStart;
    const auto waitStart = std::chrono::steady_clock::now();
    checker.join();
    waitMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - waitStart)
            .count();
    checkCpuMs += checkCpu;
    if (!valid) return state.SkipWithError("the signature does not check");
    benchmark::DoNotOptimize(parsed.files);
  }
  state.counters["parse_cpu_ms"] =
      benchmark::Counter(parseCpuMs, benchmark::Counter::kAvgIterations);
  state.counters["check_cpu_ms"] =
      benchmark::Counter(checkCpuMs, benchmark::Counter::kAvgIterations);
  state.counters["wait_ms"] = benchmark::Counter(waitMs, benchmark::Counter::kAvgIterations);
}

// Argument: 1 to check the SHA-256 of a signed manifest while streaming.
void BM_DownloadLargeFile(benchmark::State& state) {
  constexpr std::size_t kBytes = std::size_t{128} << 20;
  static std::string body;
  if (body.empty()) {
    body.resize(kBytes);
    std::uint32_t seed = 7;
    for (char& c : body) {
      seed = seed * 1664525u + 1013904223u;
      c = static_cast<char>(seed >> 24);
    }
  }
  static const std::string md5 = miren::testing::Md5Hex(body);
  platform::Sha256Digest sha256{};
  platform::ComputeSha256(body.data(), body.size(), &sha256);

  miren::testing::TestHttpServer server;
  server.SetBody("/patch/big.bin", body);
  miren::testing::ScopedTempDir game;
  PatchRunContext run;
  run.baseUrl = server.BaseUrl() + "/patch";
  run.gameFolder = game.path();
  FileCache cache;
  ManifestFile entry;
  entry.path = "big.bin";
  entry.size = body.size();
  entry.md5 = md5;
  if (state.range(0) == 1) entry.sha256 = sha256;
  const platform::InternetHandle internet = platform::OpenInternetHandle();
  const std::string url = platform::BuildFileUrl(run.baseUrl, entry.path);
  double cpuMs = 0;
  for (auto _ : state) {
    PatchSharedState shared;
    shared.run = &run;
    shared.cache = &cache;
    std::string error;
    const double before = ThreadCpuMs();
    if (!DownloadOneFile(*internet, url, entry, shared, &error)) {
      return state.SkipWithError(error.c_str());
    }
    cpuMs += ThreadCpuMs() - before;
  }
  state.counters["thread_cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

BENCHMARK(BM_ReadManifest)
    ->ArgsProduct({{50000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SignatureCheckAlone)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CheckBesideTheParse)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DownloadLargeFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace miren

BENCHMARK_MAIN();
