// Reading settings files in each of their forms, and the cipher and
// scrambler underneath.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/build_settings.h"
#include "gamefiles/container_fixtures.h"
#include "gamefiles/ini_document.h"
#include "gamefiles/rijndael.h"
#include "gamefiles/text_file_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zstd_frames.h"

namespace {

std::string SettingsText() {
  std::string text;
  for (int section = 0; section < 40; ++section) {
    text += "[Section" + std::to_string(section) + "]\r\n";
    for (int key = 0; key < 25; ++key) {
      text += "Key" + std::to_string(key) + " = value " + std::to_string(section * key) + "\r\n";
    }
  }
  return text;
}

std::string FileOfForm(int form, const std::string& text) {
  switch (form) {
    case 1:
      return miren::testing::MakeEncryptedTextFile(5, text);
    case 2:
      return miren::testing::MakeStoredContainer(text);
    case 3:
      return miren::testing::MakeContainer("QZT2", static_cast<std::uint32_t>(text.size()),
                                           miren::testing::CompressZstdFrame(text));
    default:
      return text;
  }
}

// Form 0 plain, 1 encrypted, 2 stored container, 3 compressed container.
void BM_LoadSettings(benchmark::State& state) {
  miren::testing::ScopedTempDir dir;
  const std::string text = SettingsText();
  miren::testing::WriteTestFile(dir.path(), "settings.ini",
                                FileOfForm(static_cast<int>(state.range(0)), text));
  const std::string path = dir.Native("settings.ini");
  for (auto _ : state) {
    miren::CIniDocument document;
    benchmark::DoNotOptimize(document.Load(path, {}));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadSettings)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

// Lookups over a loaded document of 1000 key lines.
void BM_GetString(benchmark::State& state) {
  miren::testing::ScopedTempDir dir;
  miren::testing::WriteTestFile(dir.path(), "settings.ini", SettingsText());
  miren::CIniDocument document;
  document.Load(dir.Native("settings.ini"), {});
  for (auto _ : state) {
    benchmark::DoNotOptimize(document.GetString("Section39", "Key24", ""));
  }
}
BENCHMARK(BM_GetString);

// One 4096-byte reader buffer, by block size (16 takes the dedicated path).
void BM_DecryptBuffer(benchmark::State& state) {
  const int blockSize = static_cast<int>(state.range(0));
  miren::CRijndael cipher;
  const std::string key(32, 'k');
  cipher.SetKey(1, key.data(), 32, nullptr, 32, blockSize, miren::CRijndael::kModeEcb,
                miren::CRijndael::kPadZeros);
  std::vector<char> buffer(4096 / blockSize * blockSize, 'x');
  for (auto _ : state) {
    cipher.DecryptBuffer(buffer.data(), buffer.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_DecryptBuffer)->Arg(16)->Arg(24)->Arg(32);

void BM_Scramble(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(65536, 7);
  for (auto _ : state) {
    miren::Scramble(bytes.data(), bytes.size(), 1, 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Scramble);

}  // namespace

BENCHMARK_MAIN();
