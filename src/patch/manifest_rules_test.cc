#include "patch/manifest_rules.h"

#include <gtest/gtest.h>

#include "patch/manifest_fetch.h"
#include "platform/http.h"
#include "tests/support/http_test_server.h"

namespace miren {
namespace {

constexpr char kA[] = "0cc175b9c0f1b6a831c399e269772661";
constexpr char kB[] = "92eb5ffee6ae2fec3ad71c777531578f";

struct RejectionCase {
  const char* name;
  std::string text;
  ManifestRejectionKind kind;
  const char* launcherText;
};

std::vector<RejectionCase> Cases() {
  std::string tooLarge = "version 1\n#";
  tooLarge.resize(platform::kMaxBodyBytes + 1, 'x');
  const std::string a = std::string(kA);
  const std::string b = std::string(kB);
  return {
      {"accepted", "version 3\nfile " + a + " 1 a.txt\nfile " + a + " 1 A.TXT\n",
       ManifestRejectionKind::kNone, ""},
      {"no version line", "file " + a + " 1 a.txt\n", ManifestRejectionKind::kNoVersion,
       "bad manifest"},
      {"one path, two digests", "version 3\nfile " + a + " 1 a.txt\nfile " + b + " 1 A.txt\n",
       ManifestRejectionKind::kConflictingPath, "bad manifest: A.txt"},
      {"one path, two sizes", "version 3\nfile " + a + " 1 a.txt\nfile " + a + " 2 a.txt\n",
       ManifestRejectionKind::kConflictingPath, "bad manifest: a.txt"},
      {"a download name", "version 3\nfile " + a + " 1 a.txt\nfile " + b + " 1 a.txt.PART\n",
       ManifestRejectionKind::kDownloadName, "bad manifest: a.txt.PART"},
      {"too large", tooLarge, ManifestRejectionKind::kTooLarge, "manifest too large"},
  };
}

TEST(ManifestRulesTest, TheLauncherRefusesExactlyTheseManifests) {
  for (const RejectionCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    PatchManifest manifest;
    const ManifestRejection rejection = ReadManifestAsLauncher(c.text, &manifest);
    EXPECT_EQ(rejection.kind, c.kind);
    EXPECT_EQ(rejection.LauncherText(), c.launcherText);
    // The fetch refuses the text-level faults; the run refuses the file list.
    PatchManifest fetched;
    const ManifestRejection atFetch = ReadFetchedManifest(c.text, &fetched);
    const bool textFault =
        c.kind == ManifestRejectionKind::kNoVersion || c.kind == ManifestRejectionKind::kTooLarge;
    EXPECT_EQ(atFetch.rejected(), textFault);
    if (!textFault) {
      EXPECT_EQ(CheckManifestFileList(fetched).kind, c.kind);
    }
  }
}

TEST(ManifestRulesTest, TheFetchSaysWhatTheRulesSay) {
  miren::testing::TestHttpServer server;
  for (const RejectionCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    server.SetBody("/patch/manifest.txt", c.text);
    PatchManifest manifest;
    std::string error;
    const bool fetched = FetchManifest(server.Url("/patch"), &manifest, &error);
    if (c.kind == ManifestRejectionKind::kNoVersion) {
      EXPECT_FALSE(fetched);
      EXPECT_EQ(error, "bad manifest");
    } else if (c.kind == ManifestRejectionKind::kTooLarge) {
      EXPECT_FALSE(fetched);
      EXPECT_EQ(error.rfind("manifest too large: ", 0), 0u) << error;
    } else {
      EXPECT_TRUE(fetched) << error;
    }
  }
}

TEST(ManifestRulesTest, NamesTheLauncherOwnFilesWithoutCase) {
  for (const char* path :
       {"launcher\\filecache.txt", "Launcher\\VERSION.txt", "launcher\\pruned.txt",
        "launcher\\patch.lock", "launcher\\patchnow.txt"}) {
    EXPECT_TRUE(IsLauncherStateFile(path)) << path;
  }
  for (const char* path : {"launcher\\launcher.ini", "data\\filecache.txt", "launcher\\skin.png"}) {
    EXPECT_FALSE(IsLauncherStateFile(path)) << path;
  }
  EXPECT_TRUE(IsLauncherSettingsFile("LAUNCHER\\Launcher.ini"));
  EXPECT_FALSE(IsLauncherSettingsFile("launcher.ini"));
}

}  // namespace
}  // namespace miren
