// Delta delivery of text-like files, whose chunks are compressed with a
// dictionary of the file's: a fresh install fetches it, an update does not,
// and a dictionary that cannot be used means the whole file.
#include <gtest/gtest.h>

#include "patch/delta/store_layout.h"
#include "patch/manifest.h"
#include "platform/sha256.h"
#include "tests/e2e/delta_patch_now_fixture.h"
#include "tests/support/game_text.h"
#include "tests/support/http_test_server.h"

namespace miren {
namespace {

using namespace patch_now_testing;
using miren::testing::Answering;
using miren::testing::HttpBehaviour;
using miren::testing::TestHttpServer;

// About 190 chunks, most of them text: enough for a dictionary.
std::vector<ReleaseFile> TextRelease() {
  // A million bytes of noise come first, so the text starts at offset 1000000 and the pack is
  // 6000000 bytes long.
  return {{kPack, PackContents(1000000, 0, 3) + miren::testing::GameText(5000000, 4)}};
}

// 64 bytes changed in place in the text.
std::vector<ReleaseFile> TextRelease2() {
  std::vector<ReleaseFile> files = TextRelease();
  // Offset 4000000 lies well inside the text. Overwriting in place keeps the length, so the
  // content after the change does not shift.
  for (std::size_t i = 0; i < 64; ++i) files[0].contents[4000000 + i] = 'Q';
  return files;
}

// Adds to the delta fixture what the dictionary tests need: the pack's stored index, a way back to
// an empty game folder, and a check on chunk names.
class DeltaDictionaryTest : public DeltaPatchNowTest {
 protected:
  // The index the served manifest names for the pack, as stored.
  std::string PackIndex() const {
    PatchManifest manifest;
    EXPECT_TRUE(ParseManifest(miren::testing::ReadTestFile(server_root_.path() + "manifest.txt"),
                              &manifest));
    // An ASSERT cannot be used in a function that returns a value, so a wrong count is recorded
    // here and an empty manifest returns early below.
    EXPECT_EQ(manifest.deltas.size(), 1u);
    if (manifest.deltas.empty()) return "";
    return miren::testing::ReadTestFile(server_root_.path() +
                                        delta::IndexStorePath(manifest.deltas[0].indexSha256));
  }

  // Back to no game files: the next run is a fresh install.
  void ForgetGameFiles() {
    // The launcher's cache and version records go along with the data, so that nothing left in the
    // folder describes the removed files.
    std::filesystem::remove_all(game_.Native("data"));
    std::filesystem::remove(game_.Native("launcher/filecache.txt"));
    std::filesystem::remove(game_.Native("launcher/version.txt"));
  }

  static bool NamesADictionary(const std::string& chunkPath) {
    // Only the part after the last slash counts, so dots in folder names do not matter. A name
    // like a.b.zst has two dots and passes; a.zst has one and does not.
    const std::string name = chunkPath.substr(chunkPath.rfind('/') + 1);
    return std::count(name.begin(), name.end(), '.') == 2;
  }
};

TEST_F(DeltaDictionaryTest, AFreshInstallFetchesTheDictionaryAndAnUpdateDoesNot) {
  Publish(1, TextRelease());
  const std::set<std::string> dictionaries = StoreObjects("dictionaries");
  ASSERT_EQ(dictionaries.size(), 1u);
  const std::string dictionary = *dictionaries.begin();
  const std::string index1 = PackIndex();
  // The first eight bytes tell the index formats apart: a pack with a dictionary gets 03, one
  // without gets 02.
  EXPECT_EQ(index1.substr(0, 8), "MRNIDX03");
  const std::set<std::string> chunks1 = StoreObjects("chunks");
  EXPECT_GT(std::count_if(chunks1.begin(), chunks1.end(), NamesADictionary), 100);

  TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.Url("/"));
  std::optional<Report> fresh = RunPatchNow();
  ASSERT_TRUE(fresh);
  ASSERT_EQ(fresh->values["result"], "ok") << fresh->text;
  ExpectReleaseInstalled(TextRelease());
  // No request for the pack itself: the file was put together from chunks, not fetched whole after
  // a fallback.
  EXPECT_EQ(server.RequestCount(kPackUrl), 0);
  EXPECT_EQ(server.RequestCount(dictionary), 1);

  // Release 2 keeps the dictionary; its new chunks are stored without it.
  Publish(2, TextRelease2());
  EXPECT_EQ(StoreObjects("dictionaries"), dictionaries);
  const std::string index2 = PackIndex();
  EXPECT_NE(index2, index1);
  // These 36 bytes describe the dictionary and must be the same in both indexes, although the
  // indexes differ as a whole.
  EXPECT_EQ(index2.substr(48, 36), index1.substr(48, 36));
  const std::vector<std::string> added = Added(chunks1, StoreObjects("chunks"));
  // Without this check, the count of zero below would also hold for an empty list.
  ASSERT_FALSE(added.empty());
  EXPECT_EQ(std::count_if(added.begin(), added.end(), NamesADictionary), 0);
  std::optional<Report> update = RunPatchNow();
  ASSERT_TRUE(update);
  ASSERT_EQ(update->values["result"], "ok") << update->text;
  ExpectReleaseInstalled(TextRelease2());
  // The server counts across runs, so still 1 means that the update did not ask for the
  // dictionary.
  EXPECT_EQ(server.RequestCount(dictionary), 1);
  EXPECT_LT(Value(*update, "fetched"), 100000u);

  // A fresh install of release 2 takes chunks of both kinds.
  ForgetGameFiles();
  std::optional<Report> again = RunPatchNow();
  ASSERT_TRUE(again);
  ASSERT_EQ(again->values["result"], "ok") << again->text;
  ExpectReleaseInstalled(TextRelease2());
  EXPECT_EQ(server.RequestCount(kPackUrl), 0);
  // One request from the first install and one from this one; the update between them added none.
  EXPECT_EQ(server.RequestCount(dictionary), 2);
}

TEST_F(DeltaDictionaryTest, AFileWithoutEnoughTextKeepsTheOlderIndex) {
  // Half of this pack is text made of nine words, and it still gets no dictionary.
  Publish(1, {{kPack, PackContents(1500000, 1500000, 1)}});
  EXPECT_EQ(PackIndex().substr(0, 8), "MRNIDX02");
  EXPECT_TRUE(StoreObjects("dictionaries").empty());
  TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.Url("/"));
  std::optional<Report> fresh = RunPatchNow();
  ASSERT_TRUE(fresh);
  ASSERT_EQ(fresh->values["result"], "ok") << fresh->text;
  // Chunks without a dictionary still deliver the pack.
  EXPECT_EQ(server.RequestCount(kPackUrl), 0);
}

TEST_F(DeltaDictionaryTest, ADictionaryThatCannotBeUsedMeansTheWholeFile) {
  Publish(1, TextRelease());
  // Store paths are URL paths with a leading slash, which substr(1) drops below to read the same
  // object from disk.
  const std::string dictionary = *StoreObjects("dictionaries").begin();
  const std::string bytes =
      miren::testing::ReadTestFile(server_root_.path() + dictionary.substr(1));

  // An index naming a dictionary beyond the limit, and a manifest naming that index.
  std::string manifest = miren::testing::ReadTestFile(server_root_.path() + "manifest.txt");
  std::string huge = PackIndex();
  // The length of 4 must be given: the literal starts with a zero byte and would otherwise make an
  // empty string. Four bytes replace four, so the index keeps its size.
  huge.replace(48, 4, std::string("\x00\x00\x20\x00", 4));
  platform::Sha256Digest digest;
  // The changed index gets its own hash as its name, so it is turned down for the dictionary it
  // names and not for a hash that does not match.
  ASSERT_TRUE(platform::ComputeSha256(huge.data(), huge.size(), &digest));
  const std::size_t line = manifest.find("delta ");
  ASSERT_NE(line, std::string::npos);
  const std::string hugeName = platform::Sha256Hex(digest);
  std::string hugeManifest = manifest;
  // The 64 hex digits of the index hash follow the six characters of "delta ". The new name is as
  // long, so the rest of the line stays in place.
  hugeManifest.replace(line + 6, 64, hugeName);

  HttpBehaviour truncated;
  truncated.truncateAt = 100;
  truncated.truncateKeepsLength = true;
  std::string other = bytes;
  // XOR with a nonzero value always changes the byte, so the length is right and only the content
  // is wrong.
  other[other.size() / 2] ^= 0x21;
  struct Case {
    const char* name;
    HttpBehaviour behaviour;
    std::optional<std::string> body;  // served instead of the dictionary
    bool hugeIndex = false;
  };
  const std::vector<Case> cases = {
      {"missing", Answering(404), std::nullopt},
      {"broken off", truncated, std::nullopt},
      {"of other bytes", {}, other},
      {"longer than its index says", {}, bytes + "x"},
      {"not a dictionary", {}, std::string(bytes.size(), 'd')},
      {"beyond the limit", {}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is a fresh install, because an update over an installed pack would not ask for the
    // dictionary at all.
    ForgetGameFiles();
    TestHttpServer server(server_root_.path());
    server.SetBehaviour(dictionary, c.behaviour);
    if (c.body) server.SetBody(dictionary, *c.body);
    if (c.hugeIndex) {
      server.SetBody("/manifest.txt", hugeManifest);
      server.SetBody("/" + delta::IndexStorePath(hugeName), huge);
    }
    WriteSettingsForUrl(server.Url("/"));
    std::optional<Report> report = RunPatchNow();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->values["result"], "ok") << report->text;
    ExpectReleaseInstalled(TextRelease());
    // The server is new for each case, so the counts are its own: exactly one whole download makes
    // up for the fault.
    EXPECT_EQ(server.RequestCount(kPackUrl), 1);
    // A bad dictionary is asked for once and not tried again. One beyond the limit is refused from
    // the index alone, before any request.
    EXPECT_EQ(server.RequestCount(dictionary), c.hugeIndex ? 0 : 1);
  }
}

}  // namespace
}  // namespace miren
