// "Launcher /patchnow" run from a temporary game folder: the game folder with
// a copy of the built launcher, its settings and the report it writes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_dir.h"

namespace miren::patch_now_testing {

using miren::testing::ReleaseFile;
using miren::testing::ScopedTempDir;

inline const std::vector<ReleaseFile> kRelease = {
    {"GameClient.exe", std::string(70000, 'g')},
    {"data\\Map 01.dat", "map data"},
    {"data\\sub\\empty.bin", ""},
    {"Readme+Notes.txt", "hello"},
};

struct Report {
  std::string text;  // the whole file, byte for byte
  std::map<std::string, std::string> values;
};

// A game folder holding a copy of the built launcher.
class PatchNowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher_ = miren::testing::InstallLauncher(MIREN_LAUNCHER_PATH, game_.path());
  }

  void WriteSettings(const std::string& text) {
    miren::testing::WriteTestFile(game_.path(), "launcher\\launcher.ini", text);
  }

  void WriteSettingsForUrl(const std::string& url, const std::string& extra = "") {
    WriteSettings("[Launcher]\r\nTitle = Test\r\n[Patch]\r\nUrl = " + url + "\r\n" + extra);
  }

  // Runs "Launcher /patchnow [argument]" and reads its report.
  std::optional<Report> RunPatchNow(const std::string& argument = "") {
    std::vector<std::string> argv = {launcher_, "/patchnow"};
    if (!argument.empty()) argv.push_back(argument);
    const miren::testing::ProcessResult process = miren::testing::RunProcess(argv, "/", 300);
    EXPECT_EQ(process.exitCode, 0) << process.output;
    EXPECT_EQ(process.output, "") << "progress is drawn on terminals only";
    return ReadReport();
  }

  std::optional<Report> ReadReport() {
    const std::string path = game_.Native("launcher/patchnow.txt");
    if (!miren::testing::PathExists(path)) return std::nullopt;
    Report report;
    report.text = miren::testing::ReadTestFile(path);
    std::istringstream lines(report.text);
    std::string line;
    while (std::getline(lines, line)) {
      EXPECT_TRUE(line.ends_with('\r')) << "line without CR LF: " << line;
      if (line.ends_with('\r')) line.pop_back();
      const size_t blank = line.find(' ');
      EXPECT_NE(blank, std::string::npos) << line;
      if (blank != std::string::npos) report.values[line.substr(0, blank)] = line.substr(blank + 1);
    }
    EXPECT_EQ(report.values.size(), 11u) << report.text;
    return report;
  }

  std::string GameFile(const std::string& path) const {
    return miren::testing::ReadTestFile(game_.Native(path));
  }

  void ExpectReleaseInstalled(const std::vector<ReleaseFile>& files) const {
    for (const ReleaseFile& file : files) {
      SCOPED_TRACE(file.path);
      EXPECT_EQ(GameFile(file.path), file.contents);
    }
    for (const std::string& path : miren::testing::ListTreeFiles(game_.path())) {
      EXPECT_FALSE(path.ends_with(".part")) << path;
    }
  }

  ScopedTempDir server_root_;
  ScopedTempDir game_;
  std::string launcher_;
};

// The report without its elapsed time, which differs from run to run.
inline std::string ReportWithoutTime(const Report& report) {
  const std::string& text = report.text;
  const size_t ms = text.find("\r\nms ");
  const size_t end = text.find("\r\n", ms + 2);
  if (ms == std::string::npos || end == std::string::npos) return text;
  return text.substr(0, ms + 5) + "*" + text.substr(end);
}

// The report's last two lines: bytes fetched from the server and reused from disk.
inline std::string TransferLines(std::uint64_t fetched, std::uint64_t reused) {
  return "fetched " + std::to_string(fetched) + "\r\nreused " + std::to_string(reused) + "\r\n";
}

inline std::uint64_t TotalSize(const std::vector<ReleaseFile>& files) {
  std::uint64_t total = 0;
  for (const ReleaseFile& file : files) total += file.contents.size();
  return total;
}

}  // namespace miren::patch_now_testing
