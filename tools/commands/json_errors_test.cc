// Scripts read one JSON document from every --json run, failures included,
// and an exit code that tells a wrong release (1) from a check that could
// not run (2).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/tcp_listener.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_root.h"
#include "tools/commands/command_result.h"

namespace miren::tools {
namespace {

using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

TEST(JsonErrorsTest, EveryFailureIsOneJsonObjectWithItsExitCode) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "bad/manifest.txt", "file 0cc175b9c0f1b6a831c399e269772661 1 a\n");
  WriteTestFile(dir.path(), "good/manifest.txt",
                "version 1\nfile 0cc175b9c0f1b6a831c399e269772661 1 a\n");
  miren::testing::ScopedWebRoot web;
  // A port nothing listens on.
  const std::string deadUrl =
      "http://127.0.0.1:" + std::to_string(miren::testing::ClosedTcpPort()) + "/";
  const struct {
    const char* name;
    int (*command)(const Arguments&, CommandIo&);
    Arguments args;
    int exit;
  } kCases[] = {
      {"verify: a manifest the launcher refuses",
       RunVerifyCommand,
       {dir.Native("bad"), "--json"},
       kExitUsage},
      {"verify: a missing file", RunVerifyCommand, {dir.Native("good"), "--json"}, kExitFailed},
      {"verify: a server down", RunVerifyCommand, {deadUrl, "--json"}, kExitUsage},
      {"status: a server down", RunStatusCommand, {deadUrl, "--json"}, kExitUsage},
      {"status: a bad option", RunStatusCommand, {deadUrl, "--json", "--nope"}, kExitUsage},
      {"check-manifest: no file",
       RunCheckManifestCommand,
       {dir.Native("none.txt"), "--json"},
       kExitUsage},
      {"diff: a refused manifest",
       RunDiffCommand,
       {dir.Native("bad/manifest.txt"), dir.Native("good/manifest.txt"), "--json"},
       kExitUsage},
      {"publish: a refused manifest",
       RunPublishCommand,
       {dir.Native("bad"), web.path(), "--json"},
       kExitFailed},
      {"publish: a missing release file",
       RunPublishCommand,
       {dir.Native("good"), web.path(), "--json"},
       kExitFailed},
      {"rollback: nothing kept", RunRollbackCommand, {web.path(), "1", "--json"}, kExitFailed},
      {"manifest: no folder",
       RunManifestCommand,
       {dir.Native("nope"), "--version", "1", "--json"},
       kExitFailed},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CommandResult run = RunCommand(c.command, c.args);
    EXPECT_EQ(run.exit, c.exit) << run.err;
    const nlohmann::json json = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << run.out;
    if (c.exit == kExitFailed && json.contains("findings")) {
      EXPECT_EQ(json["failing"], 1);  // verify's own report
      continue;
    }
    EXPECT_EQ(json["exit"], c.exit) << run.out;
    EXPECT_FALSE(json["error"].get<std::string>().empty());
    EXPECT_NE(run.err.find(json["error"].get<std::string>()), std::string::npos) << run.err;
  }
}

TEST(JsonErrorsTest, VerifyNeverShowsAUrlsPassword) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "a.txt", "a");
  WriteTestFile(dir.path(), "manifest.txt",
                "version 1\nfile 0cc175b9c0f1b6a831c399e269772661 1 a.txt\nfile "
                "0cc175b9c0f1b6a831c399e269772661 1 gone.txt\n");
  miren::testing::TestHttpServer server(dir.path());
  const std::string url = "http://operator:s3cret@127.0.0.1:" + std::to_string(server.port()) + "/";
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json);
    Arguments args = {url};
    if (json) args.push_back("--json");
    const CommandResult run = RunCommand(RunVerifyCommand, args);
    EXPECT_EQ(run.exit, kExitFailed) << run.err;
    EXPECT_NE(run.out.find("gone.txt"), std::string::npos) << run.out;
    EXPECT_EQ((run.out + run.err).find("s3cret"), std::string::npos) << run.out << run.err;
  }
}

}  // namespace
}  // namespace miren::tools
