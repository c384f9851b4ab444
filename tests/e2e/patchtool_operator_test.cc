// The operator's loop with the built patchtool: publish a release into a web
// root, look at what is live and verify it over HTTP, against patchtool's own
// server and against nginx on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "common/build_settings.h"
#include "patch/delta/store_layout.h"
#include "patch/manifest.h"
#include "platform/file_digest.h"
#include "platform/http.h"
#include "tests/support/background_process.h"
#include "tests/support/files.h"
#include "tests/support/nginx_server.h"
#include "tests/support/patchtool.h"
#include "tests/support/process.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_root.h"

namespace miren {
namespace {

using miren::testing::Patchtool;
using miren::testing::ProcessResult;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

// A web server on loopback serving one folder: patchtool serve or nginx.
class ReleaseServer {
 public:
  // Virtual because StartServer hands out the servers as unique_ptr<ReleaseServer>, which destroys
  // them through this base.
  virtual ~ReleaseServer() = default;
  virtual bool running() const = 0;
  virtual std::string BaseUrl() const = 0;  // ends in '/'
  virtual std::string Problem() const = 0;
};

class PatchtoolServe final : public ReleaseServer {
 public:
  // A failed start does not throw. It leaves base_ empty, which running() reports, and Problem()
  // then gives the server's own output for the assertion message. Port 0 asks the system for a
  // free port, so parallel runs do not collide, but the real port has to be read back from the
  // banner.
  explicit PatchtoolServe(const std::string& root)
      : process_({MIREN_PATCHTOOL_PATH, "serve", root, "--port", "0", "--quiet"}) {
    // The wait is for the end of the banner, so the address in front of it has arrived in full
    // before it is parsed.
    if (!process_.WaitForOutput("(Ctrl+C stops)")) return;
    const std::string& banner = process_.output();
    const std::string prefix = "http://127.0.0.1:";
    const size_t start = banner.find(prefix);
    // The search starts behind the prefix, because the prefix has slashes of its own. When the
    // prefix is absent, start is npos and the unsigned sum wraps to 16, a harmless position; both
    // results are tested before use.
    const size_t end = banner.find('/', start + prefix.size());
    if (start != std::string::npos && end != std::string::npos) {
      base_ = banner.substr(start, end + 1 - start);
    }
  }
  bool running() const override { return !base_.empty(); }
  std::string BaseUrl() const override { return base_; }
  std::string Problem() const override { return process_.output(); }

 private:
  miren::testing::BackgroundProcess process_;
  std::string base_;
};

// Adapts NginxServer to the same interface. Its base URL comes without the final slash, so
// BaseUrl() adds it and tests can append relative paths for both servers alike.
class Nginx final : public ReleaseServer {
 public:
  explicit Nginx(const std::string& root) : nginx_(root) {}
  bool running() const override { return nginx_.running(); }
  std::string BaseUrl() const override { return nginx_.BaseUrl() + "/"; }
  std::string Problem() const override { return nginx_.error(); }

 private:
  miren::testing::NginxServer nginx_;
};

enum class ServerKind { kPatchtoolServe, kNginx };

// The returned server may have failed to start. Callers check running() first and print Problem(),
// since BaseUrl() is of no use before that.
std::unique_ptr<ReleaseServer> StartServer(ServerKind kind, const std::string& root) {
  if (kind == ServerKind::kPatchtoolServe) return std::make_unique<PatchtoolServe>(root);
  return std::make_unique<Nginx>(root);
}

// A release whose names need encoding in URLs, in nested folders.
void WriteReleaseFiles(const std::string& root) {
  // Three fixed files and 30 generated ones make the 33 that the tests below count on. Adding a
  // file here changes those totals and the manifest line number expected in the status test.
  WriteTestFile(root, "GameClient.exe", "#!/bin/sh\necho game\n");
  WriteTestFile(root, "Game Data/Map 01+extra.dat", std::string(70000, 'm'));
  // An empty file still has to be listed, served and verified like the others.
  WriteTestFile(root, "Game Data/empty.bin", "");
  for (const auto& file : miren::testing::GeneratedFiles(30, {100, 5000, 90000})) {
    WriteTestFile(root, file.path, file.contents);
  }
}

// Holds no state of its own: each test builds its own web root and uses GetParam() only to choose
// the server, so both servers have to give the same results.
class PatchtoolServerTest : public ::testing::TestWithParam<ServerKind> {};

TEST_P(PatchtoolServerTest, VerifyPassesAGoodReleaseAndNamesExactlyTheThreeBadFiles) {
  ScopedTempDir web;
  WriteReleaseFiles(web.path());
  // The manifest is made while the files are still good; the damage done further down is measured
  // against these sizes and digests.
  ASSERT_EQ(Patchtool({"manifest", web.path(), "--version", "3"}).exitCode, 0);
  auto server = StartServer(GetParam(), web.path());
  ASSERT_TRUE(server->running()) << server->Problem();

  const ProcessResult good = Patchtool({"verify", server->BaseUrl()});
  EXPECT_EQ(good.exitCode, 0) << good.output;
  EXPECT_NE(good.output.find("all 33 files match"), std::string::npos) << good.output;

  // Truncated, missing and changed in place (same size, one byte differs).
  const std::string map = ReadTestFile(web.Native("Game Data/Map 01+extra.dat"));
  // The server keeps running while its folder changes, so the second verify also depends on the
  // server answering from the current files. 1000 of 70000 bytes remain, which the size alone
  // gives away.
  WriteTestFile(web.path(), "Game Data/Map 01+extra.dat", map.substr(0, 1000));
  ASSERT_EQ(std::remove(web.Native("data/7.bin").c_str()), 0);
  std::string changed = ReadTestFile(web.Native("data/5.bin"));
  // Taken before the byte is flipped, so it equals the digest in the manifest and can be expected
  // word for word in the finding.
  const std::string listedMd5 = miren::testing::Md5Hex(changed);
  // XOR with 1 flips the lowest bit of the middle byte. The length stays the same, so only the
  // digest can reveal the change.
  changed[changed.size() / 2] ^= 1;
  WriteTestFile(web.path(), "data/5.bin", changed);

  // Four threads check files at once, yet the findings are compared below as an ordered list, so
  // their order must not depend on which thread finishes first.
  const ProcessResult bad = Patchtool({"verify", server->BaseUrl(), "--threads", "4"});
  EXPECT_EQ(bad.exitCode, 1) << bad.output;
  std::vector<std::string> findings;
  std::istringstream lines(bad.output);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 matches only at the start of the line. "wrong-" covers both wrong-size
    // and wrong-digest, and a finding for any good file would make the list too long and fail the
    // comparison.
    if (line.rfind("missing ", 0) == 0 || line.rfind("wrong-", 0) == 0) findings.push_back(line);
  }
  // Findings name files with the manifest's backslashes, while the address of the missing file has
  // forward slashes because it is the URL that was requested.
  EXPECT_EQ(
      findings,
      (std::vector<std::string>{
          "wrong-size Game Data\\Map 01+extra.dat: 1000 bytes, the manifest lists 70000 bytes",
          "wrong-digest data\\5.bin: MD5 " + miren::testing::Md5Hex(changed) +
              ", the manifest lists " + listedMd5,
          "missing data\\7.bin: " + server->BaseUrl() + "data/7.bin returned HTTP 404",
      }))
      << bad.output;
  EXPECT_NE(bad.output.find("3 of 33 files do not match"), std::string::npos) << bad.output;

  // The JSON document carries the same facts.
  const ProcessResult json = Patchtool({"verify", server->BaseUrl(), "--json"});
  EXPECT_EQ(json.exitCode, 1);
  // parse() throws on anything besides one JSON document, so this also checks that --json mixes no
  // progress or summary text into the output.
  const nlohmann::json parsed = nlohmann::json::parse(json.output);
  EXPECT_EQ(parsed["files"], 33);
  EXPECT_EQ(parsed["failing"], 3);
  EXPECT_EQ(parsed["matching"], 30);
  // A set leaves the order of the findings open. It would also hide a repeated finding, which the
  // "failing" count of 3 guards against.
  std::set<std::pair<std::string, std::string>> kinds;
  for (const auto& finding : parsed["findings"]) {
    kinds.insert({finding["kind"].get<std::string>(), finding["path"].get<std::string>()});
  }
  EXPECT_EQ(kinds, (std::set<std::pair<std::string, std::string>>{
                       {"wrong-size", "Game Data\\Map 01+extra.dat"},
                       {"wrong-digest", "data\\5.bin"},
                       {"missing", "data\\7.bin"}}));

  // The same folder checked on disk finds the same three.
  const ProcessResult local = Patchtool({"verify", web.path(), "--json"});
  EXPECT_EQ(local.exitCode, 1);
  EXPECT_EQ(nlohmann::json::parse(local.output)["failing"], 3) << local.output;
}

TEST_P(PatchtoolServerTest, StatusShowsWhatClientsSeeWithTheCacheHeaders) {
  ScopedTempDir web;
  WriteReleaseFiles(web.path());
  ASSERT_EQ(Patchtool({"manifest", web.path(), "--version", "41", "--maintenance", "1", "--prune",
                       "Game Data", "--remove", "old/stale.bin"})
                .exitCode,
            0);
  std::string manifest = ReadTestFile(web.Native("manifest.txt"));
  // A line the launcher drops, counted by the end line as every file line is.
  const std::string endLine = "end 33\n";
  ASSERT_NE(manifest.find(endLine), std::string::npos) << manifest;
  manifest.replace(manifest.find(endLine), endLine.size(), "file 123 4 short-digest.bin\nend 34\n");
  WriteTestFile(web.path(), "manifest.txt", manifest);
  auto server = StartServer(GetParam(), web.path());
  ASSERT_TRUE(server->running()) << server->Problem();

  const ProcessResult text = Patchtool({"status", server->BaseUrl()});
  ASSERT_EQ(text.exitCode, 0) << text.output;
  for (const std::string& expected :
       {"url " + server->BaseUrl() + "manifest.txt\n", std::string("version 41\n"),
        std::string("maintenance 1\n"), std::string("files 33 ("),
        std::string("remove 1\n  old\\stale.bin\n"), std::string("prune 1\n  Game Data\n"),
        std::string("line 38 dropped: the digest has 3 characters, not 32"),
        std::string("will not prune or remove anything"), std::string("last-modified ")}) {
    EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
  }
  EXPECT_EQ(text.output.find("last-modified (none)"), std::string::npos) << text.output;

  const ProcessResult json = Patchtool({"status", server->BaseUrl(), "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.output;
  const nlohmann::json parsed = nlohmann::json::parse(json.output);
  EXPECT_EQ(parsed["version"], 41);
  EXPECT_EQ(parsed["maintenance"], true);
  EXPECT_EQ(parsed["files"], 33);
  EXPECT_EQ(parsed["remove"], nlohmann::json::array({"old\\stale.bin"}));
  EXPECT_EQ(parsed["prune"], nlohmann::json::array({"Game Data"}));
  EXPECT_EQ(parsed["dropped"].size(), 1u);
  EXPECT_TRUE(parsed["headers"]["last-modified"].is_string());
  EXPECT_TRUE(parsed["headers"]["cache-control"].is_null());

  const ProcessResult missing = Patchtool({"status", server->BaseUrl() + "nowhere/"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.output.find("nowhere/manifest.txt returned HTTP 404"), std::string::npos)
      << missing.output;
}

// Both servers answer the store as the README says: for good, to any cache.
TEST_P(PatchtoolServerTest, TheStoreIsServedImmutableAndVerifiedOverHttp) {
  ScopedTempDir release;
  ScopedTempDir web;
  std::string big(600000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  WriteTestFile(release.path(), "data/big.bin", big);
  ASSERT_EQ(Patchtool({"manifest", release.path(), "--version", "3"}).exitCode, 0);
  ASSERT_EQ(Patchtool({"publish", release.path(), web.path()}).exitCode, 0);
  auto server = StartServer(GetParam(), web.path());
  ASSERT_TRUE(server->running()) << server->Problem();

  const ProcessResult verify = Patchtool({"verify", server->BaseUrl()});
  EXPECT_EQ(verify.exitCode, 0) << verify.output;
  EXPECT_NE(verify.output.find("chunk store: 1 index and "), std::string::npos) << verify.output;

  PatchManifest manifest;
  ASSERT_TRUE(ParseManifest(ReadTestFile(web.Native("manifest.txt")), &manifest));
  ASSERT_EQ(manifest.deltas.size(), 1u);
  const platform::InternetHandle session = platform::OpenInternetHandle();
  ASSERT_TRUE(session);
  for (const auto& [path, immutable] :
       {std::pair<std::string, bool>{delta::IndexStorePath(manifest.deltas[0].indexSha256), true},
        {"manifest.txt", false}}) {
    SCOPED_TRACE(path);
    std::string error;
    platform::RequestHandle request =
        platform::OpenUrlChecked(*session, server->BaseUrl() + path, &error);
    ASSERT_TRUE(request) << error;
    std::string cacheControl;
    const bool has = request->QueryHeader("Cache-Control", &cacheControl);
    EXPECT_EQ(has, immutable);
    if (immutable) {
      EXPECT_EQ(cacheControl, "public, max-age=31536000, immutable");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, PatchtoolServerTest,
                         ::testing::Values(ServerKind::kPatchtoolServe, ServerKind::kNginx),
                         [](const auto& info) {
                           // Becomes the last part of the test name, in place of an index.
                           // GoogleTest accepts only letters, digits and underscores here, and the
                           // names must differ.
                           return info.param == ServerKind::kNginx ? "Nginx" : "PatchtoolServe";
                         });

// The first file of `manifest` missing from the web root (or, with
// `contentsToo`, not holding the listed bytes), or empty when all are there.
std::string FirstFileNotInPlace(const std::string& webRoot, const PatchManifest& manifest,
                                bool contentsToo) {
  for (const ManifestFile& file : manifest.files) {
    // No separator is added, so webRoot has to end in '/': with "/w/" the entry data\7.bin becomes
    // "/w/data/7.bin".
    std::string native = webRoot;
    for (const char c : file.path) native += c == '\\' ? '/' : c;
    if (!miren::testing::PathExists(native)) return file.path + " missing";
    // Hashing comes after the existence test, so an absent file is reported as missing and not as
    // differing.
    if (contentsToo && platform::ComputeFileMd5(native) != file.md5) return file.path + " differs";
  }
  return "";
}

TEST(PatchtoolPublishTest, ClientsPollingDuringPublishNeverSeeAManifestAheadOfItsFiles) {
  ScopedTempDir release1;
  ScopedTempDir release2;
  miren::testing::ScopedWebRoot web;
  // Version 2 changes a third of the files, adds some and drops some.
  const auto files = miren::testing::GeneratedFiles(400, {3000, 40000, 200000});
  for (const auto& file : files) WriteTestFile(release1.path(), file.path, file.contents);
  const auto changed = miren::testing::GeneratedFiles(450, {3001, 40001, 200001}, 7);
  for (size_t i = 0; i < changed.size(); ++i) {
    if (i >= 350 && i < 400) continue;  // dropped in version 2
    const auto& file = i % 3 == 0 || i >= 400 ? changed[i] : files[i];
    WriteTestFile(release2.path(), file.path, file.contents);
  }
  ASSERT_EQ(Patchtool({"manifest", release1.path(), "--version", "1"}).exitCode, 0);
  ASSERT_EQ(Patchtool({"manifest", release2.path(), "--version", "2"}).exitCode, 0);
  PatchManifest manifest1;
  PatchManifest manifest2;
  ASSERT_TRUE(ParseManifest(ReadTestFile(release1.Native("manifest.txt")), &manifest1));
  ASSERT_TRUE(ParseManifest(ReadTestFile(release2.Native("manifest.txt")), &manifest2));

  miren::testing::NginxServer nginx(web.path());
  ASSERT_TRUE(nginx.running()) << nginx.error();
  const std::string base = nginx.BaseUrl() + "/";

  // A dry run changes nothing.
  const ProcessResult dry = Patchtool({"publish", release1.path(), web.path(), "--dry-run"});
  ASSERT_EQ(dry.exitCode, 0) << dry.output;
  EXPECT_NE(dry.output.find("dry run: 400 files to copy"), std::string::npos) << dry.output;
  EXPECT_TRUE(miren::testing::ListTreeFiles(web.path()).empty());

  for (const auto& step :
       {std::make_pair(&release1, &manifest1), std::make_pair(&release2, &manifest2)}) {
    const PatchManifest& publishing = *step.second;
    SCOPED_TRACE(publishing.version);
    std::atomic<bool> done{false};
    ProcessResult published;
    std::thread publisher([&] {
      published = Patchtool({"publish", step.first->path(), web.path()});
      done = true;
    });
    int polls = 0;
    int sawNew = 0;
    std::string violation;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (violation.empty() && std::chrono::steady_clock::now() < deadline) {
      const bool last = done.load();
      std::string body;
      std::string error;
      ++polls;
      if (platform::HttpGetToString(base + "manifest.txt", &body, &error)) {
        PatchManifest seen;
        if (!ParseManifest(body, &seen)) {
          violation = "a manifest without version line: " + body.substr(0, 80);
        } else if (seen.version == publishing.version) {
          ++sawNew;
          const std::string problem = FirstFileNotInPlace(web.path(), seen, true);
          if (!problem.empty())
            violation = "version " + std::to_string(seen.version) + ": " + problem;
        } else {
          // The old release keeps its files (changed ones may already be new).
          const std::string problem = FirstFileNotInPlace(web.path(), seen, false);
          if (!problem.empty())
            violation = "version " + std::to_string(seen.version) + ": " + problem;
        }
      }
      if (last) break;
    }
    publisher.join();
    EXPECT_EQ(violation, "");
    ASSERT_EQ(published.exitCode, 0) << published.output;
    EXPECT_GT(polls, 1);
    EXPECT_GE(sawNew, 1);
    const ProcessResult verified = Patchtool({"verify", base});
    EXPECT_EQ(verified.exitCode, 0) << verified.output;
  }

  // Version 2 left the 50 dropped files for clients still on version 1;
  // --delete-unlisted removes them once the manifest is in place.
  EXPECT_TRUE(miren::testing::PathExists(web.Native("data/360.bin")));
  const ProcessResult again =
      Patchtool({"publish", release2.path(), web.path(), "--dry-run", "--delete-unlisted"});
  // The live manifest's remove lines for them are carried into the republished one.
  EXPECT_NE(again.output.find("0 files to copy (0 B), 400 unchanged, 50 remove lines to add, 50 "
                              "unlisted files to delete"),
            std::string::npos)
      << again.output;
  EXPECT_NE(again.output.find("would delete data\\360.bin\n"), std::string::npos) << again.output;
  const ProcessResult cleaned =
      Patchtool({"publish", release2.path(), web.path(), "--delete-unlisted"});
  EXPECT_EQ(cleaned.exitCode, 0) << cleaned.output;
  EXPECT_NE(cleaned.output.find("deleted 50 unlisted files"), std::string::npos) << cleaned.output;
  std::vector<std::string> expected = miren::testing::ListTreeFiles(release2.path());
  std::vector<std::string> served = miren::testing::ListTreeFiles(web.path());
  std::erase_if(served, [](const std::string& path) { return path.starts_with("releases\\"); });
  EXPECT_EQ(served, expected);
  EXPECT_EQ(Patchtool({"verify", base}).exitCode, 0);
}

TEST(PatchtoolJsonTest, JsonOutputMatchesTheTextCounts) {
  ScopedTempDir dir;
  // Has the length and alphabet of an MD5 digest, which is enough here: check-manifest and diff
  // are given only manifests, and the listed files do not exist.
  const std::string d(32, 'a');
  WriteTestFile(dir.path(), "old.txt",
                "version 1\nfile " + d + " 10 a.bin\nfile " + d + " 5 b.bin\n");
  // The new manifest mixes a changed size, two names that differ only in case, a path that climbs
  // out of the folder and a removal.
  WriteTestFile(dir.path(), "new.txt",
                "version 2\nfile " + d + " 11 a.bin\nfile " + d + " 7 c.bin\nfile " + d +
                    " 7 C.BIN\nfile " + d + " 1 ../x\nremove b.bin\n");
  const ProcessResult check = Patchtool({"check-manifest", dir.Native("new.txt")});
  const ProcessResult checkJson = Patchtool({"check-manifest", dir.Native("new.txt"), "--json"});
  ASSERT_EQ(check.exitCode, 0) << check.output;
  ASSERT_EQ(checkJson.exitCode, 0) << checkJson.output;
  const nlohmann::json checked = nlohmann::json::parse(checkJson.output);
  // The count comes from the JSON output, so the two formats are checked against each other. The
  // total is 11 + 7 + 7 = 25 bytes: c.bin and C.BIN both count, ../x does not.
  EXPECT_NE(check.output.find("files " + std::to_string(checked["files"].get<int>()) + " (25 B)"),
            std::string::npos)
      << check.output;
  EXPECT_NE(check.output.find("remove " + std::to_string(checked["remove"].size())),
            std::string::npos);
  EXPECT_EQ(checked["dropped"].size(), 1u);
  // The same dropped line that plain check-manifest accepts with exit code 0 is a failure under
  // --strict.
  EXPECT_EQ(Patchtool({"check-manifest", dir.Native("new.txt"), "--strict"}).exitCode, 1);

  const ProcessResult diff = Patchtool({"diff", dir.Native("old.txt"), dir.Native("new.txt")});
  const ProcessResult diffJson =
      Patchtool({"diff", dir.Native("old.txt"), dir.Native("new.txt"), "--json"});
  ASSERT_EQ(diffJson.exitCode, 0) << diffJson.output;
  const nlohmann::json diffed = nlohmann::json::parse(diffJson.output);
  const int downloads = diffed["download"]["files"];
  const std::uint64_t bytes = diffed["download"]["bytes"];
  // a.bin went from 10 to 11 bytes and c.bin is new. C.BIN adds no third download, because diff
  // takes it for the same file as c.bin.
  EXPECT_EQ(downloads, 2);
  // With so small a total the readable size and the exact one show the same number, so it is
  // expected twice.
  EXPECT_NE(diff.output.find("download " + std::to_string(downloads) + " files, " +
                             std::to_string(bytes) + " B (" + std::to_string(bytes) + " bytes)"),
            std::string::npos)
      << diff.output;
  EXPECT_EQ(diffed["old_version"], 1);
  EXPECT_EQ(diffed["new_version"], 2);
}

TEST(PatchtoolVersionTest, NamesTheBuildSettingsWithoutTheirKeyValues) {
  for (const char* flag : {"--version", "-V"}) {
    SCOPED_TRACE(flag);
    const ProcessResult run = Patchtool({flag});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.rfind("patchtool ", 0), 0u) << run.output;
    // The names of the settings have to be there, while the loop below makes sure that the text of
    // the keys is not.
    for (const char* name : {"MIREN_TEXT_KEY_1", "MIREN_TEXT_KEY_5", "MIREN_CONTAINER_KEY",
                             "MIREN_KEY_DIGEST_PREFIX", "MIREN_WEB_HOST"}) {
      EXPECT_NE(run.output.find(name), std::string::npos) << name;
    }
    for (const std::string_view key : build_settings::kTextFileKeys) {
      EXPECT_EQ(run.output.find(key), std::string::npos);
    }
    EXPECT_EQ(run.output.find(build_settings::kKeyDigestPrefix), std::string::npos);
  }
}

}  // namespace
}  // namespace miren
