#include "patch/manifest_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/http.h"
#include "tests/support/signed_release.h"

namespace miren {
namespace {

using miren::testing::MakeKey;
using miren::testing::SignedText;

constexpr char kMd5A[] = "0cc175b9c0f1b6a831c399e269772661";
constexpr char kSha[] = "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9831d5c4b5b3b3e";

struct Verdict {
  bool valid = false;
  std::string error;
  PatchManifest manifest;
};

// The launcher's reading of a whole fetched text, before it was streamed.
Verdict ReadWhole(const std::string& text, const ManifestChecks& checks) {
  Verdict verdict;
  const auto read = [](std::string_view whole, PatchManifest* parsed, std::string* why) {
    const ManifestRejection rejection = ReadFetchedManifest(whole, parsed);
    if (!rejection.rejected()) return true;
    *why = rejection.LauncherText();
    return false;
  };
  verdict.valid = ReadCheckedManifest(text, checks, &verdict.manifest, &verdict.error, read);
  return verdict;
}

Verdict ReadInPieces(const std::string& text, const ManifestChecks& checks, std::size_t piece,
                     std::size_t limit) {
  Verdict verdict;
  ManifestStream stream(checks, &verdict.manifest, limit);
  for (std::size_t at = 0; at < text.size(); at += piece) {
    if (!stream.Feed(std::string_view(text).substr(at, piece))) break;
  }
  verdict.valid = stream.Finish(&verdict.error);
  return verdict;
}

void ExpectSame(const Verdict& streamed, const Verdict& whole) {
  EXPECT_EQ(streamed.valid, whole.valid);
  EXPECT_EQ(streamed.error, whole.error);
  EXPECT_EQ(streamed.manifest.version, whole.manifest.version);
  EXPECT_EQ(streamed.manifest.maintenance, whole.manifest.maintenance);
  EXPECT_TRUE(streamed.manifest.files == whole.manifest.files);
  EXPECT_EQ(streamed.manifest.removeList, whole.manifest.removeList);
  EXPECT_EQ(streamed.manifest.pruneList, whole.manifest.pruneList);
  EXPECT_EQ(streamed.manifest.deltas.size(), whole.manifest.deltas.size());
}

TEST(ManifestStreamTest, ReadsInAnyPiecesWhatTheWholeTextSays) {
  platform::SigningKey key;
  MakeKey(&key);
  const std::string body = std::string("version 5\r\nmaintenance 1\n") + "file " + kMd5A +
                           " 1 a.txt\n" + "file " + kMd5A + " 1 data/b.txt\n" +
                           "remove old\\x.bin\nprune data/\n" + "sha256 " + kSha + " a.txt\n" +
                           "sha256 " + kSha + " data/b.txt\n";
  // A digest line before its file line, and a path listed twice.
  const std::string reordered = std::string("version 2\n") + "sha256 " + kSha + " late.bin\n" +
                                "file " + kMd5A + " 1 late.bin\n" + "file " + kMd5A +
                                " 1 late.bin\n";
  const std::string signedBody = SignedText(body, key);
  const std::string noVersion = std::string("file ") + kMd5A + " 1 a.txt\nend 1\n";
  const struct {
    const char* name;
    std::string text;
    bool keys;
  } cases[] = {
      {"plain", body, false},
      {"with an end line", body + "end 2\n", false},
      {"cut: end miscounts", body + "end 3\n", false},
      {"cut: a line after the end", body + "end 2\nfile " + kMd5A + " 1 c.txt\n", false},
      {"no version", noVersion, false},
      {"no line end at the close", body + "end 2", false},
      {"signed, keys configured", signedBody, true},
      {"signed, no keys", signedBody, false},
      {"signed, altered", signedBody.substr(0, 20) + "9" + signedBody.substr(21), true},
      {"unsigned, keys configured", body, true},
      {"signed digests before their file lines", SignedText(reordered, key), true},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManifestChecks checks;
    if (c.keys) checks.keys = ParseTrustedKeys(PublicKeyText(key.publicKey()));
    const Verdict whole = ReadWhole(c.text, checks);
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE(piece);
      ExpectSame(ReadInPieces(c.text, checks, piece, platform::kMaxBodyBytes), whole);
    }
  }
}

TEST(ManifestStreamTest, StopsPastItsLimitAndKeepsNothing) {
  const std::string text = std::string("version 1\nfile ") + kMd5A + " 1 a.txt\n";
  for (bool keys : {false, true}) {
    SCOPED_TRACE(keys);
    ManifestChecks checks;
    if (keys) {
      platform::SigningKey key;
      MakeKey(&key);
      checks.keys = ParseTrustedKeys(PublicKeyText(key.publicKey()));
    }
    PatchManifest manifest;
    ManifestStream stream(checks, &manifest, text.size() - 1);
    EXPECT_FALSE(stream.Feed(text));
    EXPECT_FALSE(stream.Feed("more"));
    std::string error;
    ManifestRejectionKind kind = ManifestRejectionKind::kNone;
    EXPECT_FALSE(stream.Finish(&error, &kind));
    EXPECT_EQ(kind, ManifestRejectionKind::kTooLarge);
    EXPECT_EQ(error, keys ? kManifestSignatureInvalid : "manifest too large");
    EXPECT_TRUE(manifest.files.empty());
  }
}

}  // namespace
}  // namespace miren
