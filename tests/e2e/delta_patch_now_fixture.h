// "Launcher /patchnow" against a release that patchtool published with its
// chunk store, served by the test server so each store object can be made
// to fail.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/patch_now_fixture.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/process.h"

namespace miren::patch_now_testing {

// The large file of the delta tests, as the manifest and as a URL name it.
inline constexpr char kPack[] = "data\\pack.bin";
inline constexpr char kPackUrl[] = "/data/pack.bin";

// Bytes that no compressor shrinks, then text that compresses well.
inline std::string PackContents(std::size_t noise, std::size_t text, std::uint64_t seed) {
  std::string bytes;
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  while (bytes.size() < noise) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    bytes.push_back(static_cast<char>(state >> 40));
  }
  static const char* const kWords[] = {"sword ",  "shield ", "potion ", "guild ", "war ",
                                       "dragon ", "quest\n", "gold ",   "level "};
  while (bytes.size() < noise + text) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    bytes += kWords[state % 9];
  }
  bytes.resize(noise + text);
  return bytes;
}

class DeltaPatchNowTest : public PatchNowTest {
 protected:
  // Writes `files` into the release folder and publishes it (with its chunk
  // store) into the served folder.
  void Publish(std::int32_t version, const std::vector<ReleaseFile>& files,
               const std::vector<std::string>& extra = {}) {
    std::filesystem::remove_all(release_.path() + "data");
    for (const ReleaseFile& file : files) {
      miren::testing::WriteTestFile(release_.path(), file.path, file.contents);
    }
    const miren::testing::ProcessResult manifest = miren::testing::RunProcess(
        {MIREN_PATCHTOOL_PATH, "manifest", release_.path(), "--version", std::to_string(version)});
    ASSERT_EQ(manifest.exitCode, 0) << manifest.output;
    std::vector<std::string> argv = {MIREN_PATCHTOOL_PATH, "publish", release_.path(),
                                     server_root_.path()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const miren::testing::ProcessResult publish = miren::testing::RunProcess(argv);
    ASSERT_EQ(publish.exitCode, 0) << publish.output;
  }

  // The URL paths of the store's objects under `folder` ("chunks", "parts", "indexes").
  std::set<std::string> StoreObjects(const std::string& folder) const {
    std::set<std::string> paths;
    const std::filesystem::path root = server_root_.path() + "delta-store/" + folder;
    if (!std::filesystem::exists(root)) return paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::string relative =
          std::filesystem::relative(entry.path(), server_root_.path()).generic_string();
      paths.insert("/" + relative);
    }
    return paths;
  }

  static std::vector<std::string> Added(const std::set<std::string>& before,
                                        const std::set<std::string>& after) {
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    return added;
  }

  static std::uint64_t Value(const Report& report, const std::string& key) {
    const auto it = report.values.find(key);
    return it == report.values.end() ? 0 : std::stoull(it->second);
  }

  ScopedTempDir release_;
};

}  // namespace miren::patch_now_testing
