// The download tests' fixture: a loopback server for the patch files, a game
// folder and the run's shared state, shared by the tests of every target.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "patch/download.h"
#include "platform/file_digest.h"
#include "platform/http.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"

namespace miren::download_testing {

using miren::testing::HttpBehaviour;
using miren::testing::MakeFolder;
using miren::testing::PathExists;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::TestHttpServer;
using miren::testing::WriteTestFile;

inline constexpr char kEmptyMd5[] = "d41d8cd98f00b204e9800998ecf8427e";

inline std::string PatternBody(size_t size, int seed = 1) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i)
    body[i] = static_cast<char>((i * 131 + seed * 7 + i / 97) & 0xff);
  return body;
}

inline std::string UrlPath(const std::string& relativePath) {
  std::string path = "/patch/" + relativePath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Counts progress reports; set `cancelAfter` to cancel the run after that
// many reports.
struct ProgressProbe {
  static inline std::atomic<int> reports{0};
  static inline int cancelAfter = 0;
  static void Report(PatchSharedState& shared, const ManifestFile&) {
    const int seen = ++reports;
    if (cancelAfter > 0 && seen >= cancelAfter) shared.run->cancel->Request();
  }
};

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgressProbe::reports = 0;
    ProgressProbe::cancelAfter = 0;
    run_.baseUrl = server_.BaseUrl() + "/patch";
    run_.gameFolder = game_.path();
    shared_.run = &run_;
    shared_.cache = &cache_;
    shared_.reportProgress = &ProgressProbe::Report;
    platform::InternetOptions options;
    options.receiveTimeoutMs = 3000;
    internet_ = platform::OpenInternetHandle(options);
    ASSERT_TRUE(internet_);
  }

  // Puts `contents` on the server under the manifest path and returns the
  // manifest entry that describes it.
  ManifestFile Serve(const std::string& relativePath, const std::string& contents) {
    WriteTestFile(served_.path(), UrlPath(relativePath).substr(1), contents);
    ManifestFile entry;
    entry.path = relativePath;
    entry.size = contents.size();
    entry.md5 = platform::ComputeFileMd5(served_.Native(UrlPath(relativePath).substr(1)));
    return entry;
  }

  std::string Url(const ManifestFile& entry) {
    return platform::BuildFileUrl(run_.baseUrl, entry.path);
  }
  std::string Target(const ManifestFile& entry) { return game_.Native(entry.path); }

  bool Download(const ManifestFile& entry, std::string* error) {
    return DownloadOneFile(*internet_, Url(entry), entry, shared_, error);
  }

  ScopedTempDir game_;
  ScopedTempDir served_;
  TestHttpServer server_{served_.path()};
  PatchRunContext run_;
  FileCache cache_;
  PatchSharedState shared_;
  platform::InternetHandle internet_;
};

}  // namespace miren::download_testing
