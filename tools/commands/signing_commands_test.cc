/*
 * Runs the key, sign, publish, verify and status commands on a small real release and judges the
 * manifests as a launcher holding the key would. The fixture makes the release, its manifest and a
 * key before each test. Tests then sign or publish, read the manifest back from disk and pass it
 * to LauncherVerdict, so a signature counts only if the launcher's own check accepts it. Refusals
 * are tested together with the promise that the manifest on disk stays the same.
 */
#include <gtest/gtest.h>

#include <string>

#include "patch/manifest_trust.h"
#include "platform/private_file.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/commands/command_result.h"
#include "tools/commands/signing_options.h"
#include "tools/release/delta_store.h"

namespace miren::tools {
namespace {

using miren::testing::PathExists;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

// Moves on by one character after each hit, so overlapping hits count too. Callers put a line
// break in front of a keyword to count only lines that begin with it.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The key lives in a folder of its own, so it is never among the files of the release. The
// manifest starts out unsigned, at version 4, with two files; tests that need another state build
// it themselves.
class SigningCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTestFile(release_.path(), "GameClient.exe", std::string(5000, 'g'));
    WriteTestFile(release_.path(), "Data/a b.txt", "hello");
    // Has to follow the two writes above, since the manifest records the files as they are at this
    // moment.
    ASSERT_EQ(RunCommand(RunManifestCommand, {release_.path(), "--version", "4"}).exit, kExitOk);
    keyFile_ = keys_.Native("release.key");
    const CommandResult keygen = RunCommand(RunKeygenCommand, {keyFile_});
    ASSERT_EQ(keygen.exit, kExitOk) << keygen.err;
    // Both streams are joined, so a test can show that the secret appears in neither.
    keygenOut_ = keygen.out + keygen.err;
    // Cuts off the label in front and the line break at the end, leaving the bare key text that
    // ParseTrustedKeys takes.
    publicKey_ = keygen.out.substr(std::string("PublicKey = ").size());
    publicKey_.pop_back();
  }

  // Reads the file anew on each call, so a test that needs the earlier state has to save it before
  // running a command.
  std::string Manifest() const { return ReadTestFile(release_.Native("manifest.txt")); }

  // What a launcher with the key makes of `text` now, with `installed` installed.
  std::string LauncherVerdict(const std::string& text, std::int32_t installed = 0) const {
    ManifestChecks checks;
    checks.keys = ParseTrustedKeys(publicKey_);
    checks.installedVersion = installed;
    // Uses the real clock, so a manifest signed with an expiry some days ahead is still valid when
    // it is checked.
    checks.now = UnixNow();
    PatchManifest manifest;
    std::string error;
    return ReadCheckedManifest(text, checks, &manifest, &error) ? "ok" : error;
  }

  ScopedTempDir release_;
  ScopedTempDir keys_;
  std::string keyFile_;
  std::string publicKey_;
  std::string keygenOut_;
};

TEST_F(SigningCommandsTest, KeygenPrintsOnlyThePublicHalfAndNeverReplacesAKey) {
  EXPECT_EQ(publicKey_.size(), 44u);
  // A search backwards from position 0 can match only at the start, so this asks whether the
  // output begins with the public line.
  EXPECT_EQ(keygenOut_.rfind("PublicKey = " + publicKey_ + "\n", 0), 0u);
  const std::string file = ReadTestFile(keyFile_);
  const std::size_t secret = file.find("secret-key ");
  ASSERT_NE(secret, std::string::npos);
  // The label "secret-key " is 11 characters long, so the secret starts right after it. The
  // assertion above matters: without it, a missing label would make the offset wrap around.
  const std::string secretText = file.substr(secret + 11, 44);
  EXPECT_EQ(keygenOut_.find(secretText), std::string::npos) << "the secret was printed";

  const CommandResult again = RunCommand(RunKeygenCommand, {keyFile_});
  EXPECT_EQ(again.exit, kExitFailed);
  // The exit code alone would not show whether the file was damaged before the command gave up, so
  // its bytes are compared as well.
  EXPECT_EQ(ReadTestFile(keyFile_), file) << "an existing key is never replaced";
}

TEST_F(SigningCommandsTest, TheKeyFileIsTheOwnersAlone) {
  EXPECT_TRUE(platform::IsPrivateFile(keyFile_));
}

TEST_F(SigningCommandsTest, SignAddsDigestsAndASignatureTheLauncherAccepts) {
  const std::string unsignedText = Manifest();
  // Once a launcher has a key, a manifest without a signature is refused in the same way as one
  // with a bad signature.
  EXPECT_EQ(LauncherVerdict(unsignedText), kManifestSignatureInvalid);

  const CommandResult sign = RunCommand(
      RunSignCommand, {release_.Native("manifest.txt"), "--key", keyFile_, "--expires", "30"});
  ASSERT_EQ(sign.exit, kExitOk) << sign.err;
  EXPECT_NE(sign.out.find(", expires "), std::string::npos) << sign.out;
  const std::string signedText = Manifest();
  // The old lines stay as they were; only the closing "end" line moves last.
  const std::string oldLines = unsignedText.substr(0, unsignedText.find("\nend ") + 1);
  // The + 1 keeps the line break before "end" and drops the rest, so oldLines is every line up to
  // the closing one. The signed text has to begin with exactly that.
  EXPECT_EQ(signedText.rfind(oldLines, 0), 0u);
  EXPECT_EQ(Occurrences(signedText, "\nsha256 "), 2u);
  // "end 2" counts the two files and not the added digest lines, and the signature follows it
  // directly.
  EXPECT_NE(signedText.find("\nend 2\nsignature ed25519 "), std::string::npos) << signedText;
  EXPECT_EQ(LauncherVerdict(signedText), "ok");
  // The manifest is version 4, so with 5 installed even a valid signature does not help: an old
  // release cannot be offered again.
  EXPECT_EQ(LauncherVerdict(signedText, 5), kManifestOlderThanInstalled);
  EXPECT_EQ(keygenOut_.find(sign.out), std::string::npos);

  // Signing again replaces the closing lines instead of adding more.
  ASSERT_EQ(RunCommand(RunSignCommand, {release_.Native("manifest.txt"), "--key", keyFile_}).exit,
            kExitOk);
  const std::string resigned = Manifest();
  // A second signature or a doubled set of digests would show here if signing only appended.
  EXPECT_EQ(Occurrences(resigned, "signature "), 1u);
  EXPECT_EQ(Occurrences(resigned, "\nsha256 "), 2u);
  EXPECT_NE(resigned.find("\nsigned "), std::string::npos);
  // Without --expires the last field of the "signed" line is 0, directly before the closing lines.
  // The first signing had an expiry, so this also shows that the old value was not carried over.
  EXPECT_NE(resigned.find(" 0\nend 2\n"), std::string::npos) << "no expiry this time";
  EXPECT_EQ(LauncherVerdict(resigned), "ok");
}

TEST_F(SigningCommandsTest, TheFilesFolderNeedsNoTrailingSeparator) {
  std::string folder = release_.path();
  // The fixture's path ends in a separator; removing it gives the form a user is likely to type.
  folder.pop_back();
  // The manifest is copied away from its files, so the default folder would not contain them and
  // signing can succeed only through --files.
  WriteTestFile(keys_.path(), "elsewhere.txt", Manifest());
  const CommandResult sign = RunCommand(
      RunSignCommand, {keys_.Native("elsewhere.txt"), "--key", keyFile_, "--files", folder});
  ASSERT_EQ(sign.exit, kExitOk) << sign.err;
  EXPECT_EQ(LauncherVerdict(ReadTestFile(keys_.Native("elsewhere.txt"))), "ok");

  ScopedTempDir web;
  // Publish takes the same folder without its separator and has to sign from it just as well.
  const CommandResult publish =
      RunCommand(RunPublishCommand, {folder, web.path(), "--key", keyFile_});
  ASSERT_EQ(publish.exit, kExitOk) << publish.err;
  EXPECT_EQ(LauncherVerdict(ReadTestFile(web.Native("manifest.txt"))), "ok");
}

TEST_F(SigningCommandsTest, SignRefusesWhatDoesNotMatchAndChangesNothing) {
  const std::string before = Manifest();
  WriteTestFile(release_.path(), "Data/a b.txt", "HELLO");  // same size, other bytes
  // Each case breaks one thing only. Bad input found while working gives kExitFailed, while a
  // missing or invalid option gives kExitUsage. The changed file keeps its size, so only a
  // comparison of content can notice it.
  const struct {
    const char* name;
    Arguments args;
    int exit;
  } cases[] = {
      {"a changed file", {release_.Native("manifest.txt"), "--key", keyFile_}, kExitFailed},
      {"no key file",
       {release_.Native("manifest.txt"), "--key", keys_.Native("none")},
       kExitFailed},
      {"a key file that is none",
       {release_.Native("manifest.txt"), "--key", release_.Native("GameClient.exe")},
       kExitFailed},
      {"no --key", {release_.Native("manifest.txt")}, kExitUsage},
      {"a bad expiry",
       {release_.Native("manifest.txt"), "--key", keyFile_, "--expires", "0"},
       kExitUsage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult sign = RunCommand(RunSignCommand, c.args);
    EXPECT_EQ(sign.exit, c.exit);
    EXPECT_EQ(Manifest(), before);
    // One case passes the 5000-byte game file as the key. The error may name that file but must
    // not repeat its content, since a real key file with a mistake in it would then be printed.
    EXPECT_EQ(sign.err.find(std::string(5000, 'g')), std::string::npos);
  }
}

TEST_F(SigningCommandsTest, DigestsGoBeforeDeltaLinesAndCrLfManifestsSign) {
  // Written by hand to get Windows line ends, a delta line and no "end" line. The MD5 has to be
  // the real one, because signing checks each listed file; the delta digest is mere filler.
  const std::string text = "version 4\r\nmaintenance 0\r\nfile " +
                           miren::testing::Md5Hex(std::string(5000, 'g')) +
                           " 5000 GameClient.exe\r\n"
                           "delta " +
                           std::string(64, 'c') + " 10 GameClient.exe\r\n";
  WriteTestFile(release_.path(), "manifest.txt", text);
  ASSERT_EQ(RunCommand(RunSignCommand, {release_.Native("manifest.txt"), "--key", keyFile_}).exit,
            kExitOk);
  const std::string signedText = Manifest();
  ASSERT_NE(signedText.find("\nsha256 "), std::string::npos);
  // Both positions are known to exist at this point or the comparison fails: a missing delta line
  // would give npos, so the digest's presence is asserted separately above.
  EXPECT_LT(signedText.find("\nsha256 "), signedText.find("\ndelta "));
  // Only one file is listed although the folder holds two, so the count is 1. It shows that
  // signing counts manifest lines, not files in the folder.
  EXPECT_NE(signedText.find("end 1\n"), std::string::npos);
  EXPECT_EQ(LauncherVerdict(signedText), "ok");
}

TEST_F(SigningCommandsTest, PublishSignsAndNeverSilentlyDropsASignature) {
  ScopedTempDir web;
  const CommandResult signedPublish =
      RunCommand(RunPublishCommand, {release_.path(), web.path(), "--key", keyFile_});
  ASSERT_EQ(signedPublish.exit, kExitOk) << signedPublish.err;
  EXPECT_NE(signedPublish.out.find("manifest signed by key "), std::string::npos);
  const std::string live = ReadTestFile(web.Native("manifest.txt"));
  EXPECT_EQ(LauncherVerdict(live), "ok");
  // Only the published manifest is signed; the one in the release folder remains the unsigned
  // original, which the last comparison of this test relies on.
  EXPECT_EQ(Manifest().find("signature"), std::string::npos) << "the release stays as it was";

  // The live manifest is signed and this publish has neither a key nor --unsigned. It has to fail
  // and leave the live one alone, because launchers with a key would refuse an unsigned successor.
  const CommandResult refused = RunCommand(RunPublishCommand, {release_.path(), web.path()});
  EXPECT_EQ(refused.exit, kExitFailed);
  EXPECT_NE(refused.err.find("is signed"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadTestFile(web.Native("manifest.txt")), live);

  // A key and --unsigned contradict each other, so the pair is a usage error and neither option
  // wins.
  EXPECT_EQ(
      RunCommand(RunPublishCommand, {release_.path(), web.path(), "--key", keyFile_, "--unsigned"})
          .exit,
      kExitUsage);
  const CommandResult forced =
      RunCommand(RunPublishCommand, {release_.path(), web.path(), "--unsigned"});
  ASSERT_EQ(forced.exit, kExitOk) << forced.err;
  // With --unsigned the manifest goes live byte for byte as it is in the release, with no signing
  // lines left over.
  EXPECT_EQ(ReadTestFile(web.Native("manifest.txt")), Manifest());
}

TEST_F(SigningCommandsTest, PublishSignsTheDeltaLinesOfItsChunkStore) {
  // Sized above the limit for indexed files, so that this file gets a delta line. The fixture's
  // two small files get none, hence the count of 1 below.
  std::string big(kMinIndexedFileBytes + 70000, '\0');
  // The low byte of i * 131 alone repeats every 256 bytes. Mixing in i >> 9 changes the pattern
  // every 512 bytes, so neighbouring stretches of the file differ.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) ^ (i >> 9));
  WriteTestFile(release_.path(), "Data/big.pak", big);
  // The fixture's manifest does not know the new file, so it is made again, with a higher version.
  ASSERT_EQ(RunCommand(RunManifestCommand, {release_.path(), "--version", "5"}).exit, kExitOk);
  ScopedTempDir web;
  const CommandResult published =
      RunCommand(RunPublishCommand, {release_.path(), web.path(), "--key", keyFile_});
  ASSERT_EQ(published.exit, kExitOk) << published.err;
  const std::string live = ReadTestFile(web.Native("manifest.txt"));
  EXPECT_EQ(Occurrences(live, "\ndelta "), 1u) << live;
  // The delta line has to be there before signing; added afterwards, it would change the text the
  // signature was made for.
  EXPECT_LT(live.find("\ndelta "), live.find("\nsignature ")) << live;
  EXPECT_EQ(LauncherVerdict(live), "ok");

  // A bad key fails before anything is copied.
  ScopedTempDir other;
  const CommandResult badKey = RunCommand(
      RunPublishCommand, {release_.path(), other.path(), "--key", keys_.Native("missing.key")});
  EXPECT_NE(badKey.exit, kExitOk);
  // The exit code would be the same if the key were read late, so the absence of the large file is
  // what proves the order.
  EXPECT_FALSE(PathExists(other.Native("Data/big.pak")));
}

TEST_F(SigningCommandsTest, StatusAndVerifySayWhichKeySigned) {
  ASSERT_EQ(RunCommand(RunSignCommand, {release_.Native("manifest.txt"), "--key", keyFile_}).exit,
            kExitOk);
  // "signature ed25519 " is 18 characters long, and the 16 after it are the key id. It is read
  // from the manifest, so the commands are compared with what was really written.
  const std::string keyId = Manifest().substr(Manifest().find("signature ed25519 ") + 18, 16);
  const CommandResult verify = RunCommand(RunVerifyCommand, {release_.path()});
  EXPECT_EQ(verify.exit, kExitOk) << verify.err;
  EXPECT_NE(verify.out.find("signed by key " + keyId + " on "), std::string::npos) << verify.out;

  miren::testing::TestHttpServer server(release_.path());
  const CommandResult status = RunCommand(RunStatusCommand, {server.BaseUrl()});
  EXPECT_EQ(status.exit, kExitOk) << status.err;
  EXPECT_NE(status.out.find("signature signed by key " + keyId), std::string::npos) << status.out;
  // Status also reports keywords it does not know, so the three that signing adds must not turn up
  // there.
  for (const char* keyword : {"sha256", "signed", "signature"}) {
    EXPECT_EQ(status.out.find("unknown keyword \"" + std::string(keyword)), std::string::npos)
        << keyword;
  }
  // Replaces only the served manifest, not the file on disk, to show that status states a missing
  // signature openly. The exit code is left unchecked for this minimal manifest.
  server.SetBody("/manifest.txt", "version 4\n");
  const CommandResult unsignedStatus = RunCommand(RunStatusCommand, {server.BaseUrl()});
  EXPECT_NE(unsignedStatus.out.find("signature unsigned\n"), std::string::npos)
      << unsignedStatus.out;
}

}  // namespace
}  // namespace miren::tools
