// The operator toolkit run as operators run it: the built patchtool binary on
// real folders, checked against standard tools and against the launcher.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <sstream>

#include "common/build_settings.h"
#include "patch/manifest.h"
#include "platform/http.h"
#include "tests/support/background_process.h"
#include "tests/support/files.h"
#include "tests/support/hex.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::ReadTestFile;
using miren::testing::RunProcess;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

// A small release with the names that trip up servers and parsers.
void WriteRelease(const std::string& root) {
  WriteTestFile(root, "GameClient.exe", "#!/bin/sh\necho game\n");
  WriteTestFile(root, "Game Data/Map 01+extra.dat", std::string(70000, 'm'));
  WriteTestFile(root, "Game Data/deep/er/empty.bin", "");
  WriteTestFile(root, "Textures/a+b c.png", "not really a png");
  for (int i = 0; i < 40; ++i) {
    WriteTestFile(root, "data/" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".bin",
                  std::string(static_cast<size_t>(i) * 997, static_cast<char>('a' + i % 26)));
  }
}

// The port of "serving DIR at http://127.0.0.1:PORT/ ..."; empty when absent.
std::string PortFromBanner(const std::string& banner) {
  const std::string prefix = "http://127.0.0.1:";
  const size_t start = banner.find(prefix);
  if (start == std::string::npos) return "";
  size_t end = start + prefix.size();
  while (end < banner.size() && banner[end] >= '0' && banner[end] <= '9') ++end;
  return banner.substr(start + prefix.size(), end - start - prefix.size());
}

std::uint64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : ~0ULL;
}

TEST(PatchToolTest, ManifestListsExactlyTheFilesWithTheDigestsOfMd5sum) {
  ScopedTempDir release;
  WriteRelease(release.path());
  const auto made =
      RunProcess({MIREN_PATCHTOOL_PATH, "manifest", release.path(), "--version", "7"});
  ASSERT_EQ(made.exitCode, 0) << made.output;

  PatchManifest manifest;
  ASSERT_TRUE(ParseManifest(ReadTestFile(release.Native("manifest.txt")), &manifest));
  EXPECT_EQ(manifest.version, 7);

  const auto sums = RunProcess(
      {"/bin/sh", "-c", "cd \"$1\" && find . -type f ! -path ./manifest.txt -exec md5sum {} +",
       "sh", release.path()});
  ASSERT_EQ(sums.exitCode, 0) << sums.output;
  std::map<std::string, std::string> expected;  // '\' path -> digest
  std::istringstream lines(sums.output);
  std::string line;
  while (std::getline(lines, line)) {
    ASSERT_GT(line.size(), 36u) << line;
    std::string path = line.substr(36);  // digest, two blanks, "./"
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    expected[path] = line.substr(0, 32);
  }
  std::map<std::string, std::string> listed;
  for (const ManifestFile& file : manifest.files) {
    listed[file.path] = file.md5;
    EXPECT_EQ(file.size, FileSize(release.Native(file.path))) << file.path;
  }
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(manifest.files.size(), 44u);

  const auto check =
      RunProcess({MIREN_PATCHTOOL_PATH, "check-manifest", release.Native("manifest.txt")});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_EQ(check.output.find("dropped"), std::string::npos) << check.output;
}

TEST(PatchToolTest, PatchNowAgainstPatchtoolServeReproducesTheReleaseByteForByte) {
  ScopedTempDir release;
  ScopedTempDir game;
  WriteRelease(release.path());
  const auto made =
      RunProcess({MIREN_PATCHTOOL_PATH, "manifest", release.path(), "--version", "12"});
  ASSERT_EQ(made.exitCode, 0) << made.output;

  miren::testing::BackgroundProcess server(
      {MIREN_PATCHTOOL_PATH, "serve", release.path(), "--port", "0", "--quiet"});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(server.WaitForOutput("(Ctrl+C stops)")) << server.output();
  const std::string port = PortFromBanner(server.output());
  ASSERT_FALSE(port.empty()) << server.output();

  const std::string launcher = miren::testing::InstallLauncher(MIREN_LAUNCHER_PATH, game.path());
  WriteTestFile(game.path(), "launcher\\launcher.ini",
                "[Patch]\r\nUrl = http://127.0.0.1:" + port + "/\r\n");
  const auto run = RunProcess({launcher, "/patchnow"}, "/", 120);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string report = ReadTestFile(game.Native("launcher/patchnow.txt"));
  EXPECT_EQ(report.rfind("result ok\r\n", 0), 0u) << report;

  std::vector<std::string> installed;
  for (const std::string& path : miren::testing::ListTreeFiles(game.path())) {
    if (path.rfind("launcher\\", 0) != 0 && path != "Launcher") installed.push_back(path);
  }
  std::vector<std::string> published;
  for (const std::string& path : miren::testing::ListTreeFiles(release.path())) {
    if (path != "manifest.txt") published.push_back(path);
  }
  ASSERT_EQ(installed, published);
  for (const std::string& path : published) {
    EXPECT_EQ(ReadTestFile(game.Native(path)), ReadTestFile(release.Native(path))) << path;
  }
  EXPECT_EQ(server.Stop(), 0) << server.output();
  EXPECT_NE(server.output().find("stopped"), std::string::npos) << server.output();
}

TEST(PatchToolTest, VersionOneFilesAreStandardAes128Ecb) {
  ScopedTempDir dir;
  const std::string text = "[Section]\r\nkey = value with some length to it\r\n";
  WriteTestFile(dir.path(), "plain.ini", text);
  const auto encrypted = RunProcess({MIREN_PATCHTOOL_PATH, "encrypt", dir.Native("plain.ini"),
                                     dir.Native("enc.ini"), "--version", "1"});
  ASSERT_EQ(encrypted.exitCode, 0) << encrypted.output;
  const std::string file = ReadTestFile(dir.Native("enc.ini"));
  ASSERT_EQ(file.substr(0, 4), std::string("\x01\0\0\0", 4));
  WriteTestFile(dir.path(), "body.bin", file.substr(4));

  const auto openssl = RunProcess({"/usr/bin/openssl", "enc", "-d", "-aes-128-ecb", "-nopad", "-K",
                                   miren::testing::HexText(build_settings::kTextFileKeys[0]), "-in",
                                   dir.Native("body.bin"), "-out", dir.Native("out.bin")});
  ASSERT_EQ(openssl.exitCode, 0) << openssl.output;
  std::string padded = text;
  padded.resize((text.size() + 15) / 16 * 16, '\0');
  EXPECT_EQ(ReadTestFile(dir.Native("out.bin")), padded);
}

TEST(PatchToolTest, BadInputGivesOneMessageAndNoOutput) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "broken.pak", std::string("QZT1\x09\0\0\0\0\0\0\0\0\0\0\0abc", 19));
  WriteTestFile(dir.path(), "release/ bad name", "x");
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exit;
    const char* message;
  } kCases[] = {
      {"no command", {}, 2, "usage: patchtool COMMAND"},
      {"unknown command", {"publsh"}, 2, "unknown command \"publsh\" (patchtool --help lists"},
      {"missing input",
       {"check-manifest", dir.Native("nosuch.txt")},
       2,
       ": No such file or directory\n"},
      {"negative version", {"manifest", dir.path(), "--version", "-1"}, 2, "0 or more"},
      {"missing folder",
       {"manifest", dir.Native("nope"), "--version", "1", "-o", dir.Native("out")},
       1,
       ": No such file or directory"},
      {"unrepresentable name",
       {"manifest", dir.Native("release"), "--version", "1", "-o", dir.Native("out")},
       1,
       "cannot list  bad name"},
      {"corrupt container", {"unpack", dir.Native("broken.pak"), dir.Native("out")}, 1, "damaged"},
      {"serve missing folder",
       {"serve", dir.Native("nope"), "--port", "0"},
       1,
       ": No such file or directory"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {MIREN_PATCHTOOL_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto run = RunProcess(argv);
    EXPECT_EQ(run.exitCode, c.exit) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // Errors are one line (the usage and the list of refused names are not).
    if (c.name != std::string("no command") && c.name != std::string("unrepresentable name")) {
      EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
    }
    EXPECT_FALSE(miren::testing::PathExists(dir.Native("out")));
  }
  const auto help = RunProcess({MIREN_PATCHTOOL_PATH, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* command : {"manifest", "check-manifest", "diff", "publish", "verify", "status",
                              "pack", "unpack", "encrypt", "decrypt", "imagepack", "serve"}) {
    EXPECT_NE(help.output.find(std::string("  ") + command + " "), std::string::npos) << command;
    const auto usage = RunProcess({MIREN_PATCHTOOL_PATH, command, "--help"});
    EXPECT_EQ(usage.exitCode, 0) << command;
    EXPECT_NE(usage.output.find(std::string("usage: patchtool ") + command), std::string::npos);
  }
}

TEST(PatchToolTest, ServeLogsEveryRequestOnOneLineWithControlBytesEscaped) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "Data/a+b c.txt", "hello");
  miren::testing::BackgroundProcess server(
      {MIREN_PATCHTOOL_PATH, "serve", dir.path(), "--port", "0"});
  ASSERT_TRUE(server.WaitForOutput("(Ctrl+C stops)")) << server.output();
  const std::string base = "http://127.0.0.1:" + PortFromBanner(server.output());
  std::string body;
  std::string error;
  ASSERT_TRUE(platform::HttpGetToString(base + "/Data/a+b%20c.txt", &body, &error)) << error;
  EXPECT_EQ(body, "hello");
  // A line break and a terminal escape sent by a client.
  EXPECT_FALSE(
      platform::HttpGetToString(base + "/x%0AGET%20/forged%20200%200%1B%5B2J", &body, &error));
  // Each request is logged once its answer has gone out, by the thread that
  // served it, so the two lines may come in either order and a little late.
  EXPECT_TRUE(server.WaitForOutput("GET /Data/a+b c.txt 200 5\n")) << server.output();
  EXPECT_TRUE(server.WaitForOutput("GET /x%0AGET /forged 200 0%1B[2J 404 ")) << server.output();
  EXPECT_EQ(server.output().find('\x1b'), std::string::npos) << server.output();
  EXPECT_EQ(server.Stop(), 0) << server.output();
}

TEST(PatchToolTest, ServeRefusesAPortThatIsTaken) {
  ScopedTempDir dir;
  miren::testing::BackgroundProcess first(
      {MIREN_PATCHTOOL_PATH, "serve", dir.path(), "--port", "0", "--quiet"});
  ASSERT_TRUE(first.WaitForOutput("(Ctrl+C stops)")) << first.output();
  const std::string port = PortFromBanner(first.output());
  ASSERT_FALSE(port.empty()) << first.output();
  const auto second = RunProcess({MIREN_PATCHTOOL_PATH, "serve", dir.path(), "--port", port});
  EXPECT_EQ(second.exitCode, 1) << second.output;
  EXPECT_NE(second.output.find("cannot listen"), std::string::npos) << second.output;
  EXPECT_EQ(first.Stop(), 0);
}

}  // namespace
}  // namespace miren
