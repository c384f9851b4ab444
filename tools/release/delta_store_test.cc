/*
 * Tests the chunk store at two levels. The StoreFileTest and WithDeltaLinesTest cases call the
 * library directly, on temporary folders or plain strings. The StoreCommandsTest cases run the
 * manifest, publish, store, gc and verify commands one after another on a release folder and a web
 * root, and judge them by exit codes, printed text and the files left in the store. Some cases pin
 * digests of a whole store, so the input generators must give the same bytes in each run, and a
 * change to cutting, compressing or dictionary training shows up as another digest.
 */
#include "tools/release/delta_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "patch/delta/store_layout.h"
#include "platform/sha256.h"
#include "tests/support/files.h"
#include "tests/support/game_text.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/commands/command_result.h"
#include "tools/release/store_gc.h"

namespace miren::tools {
namespace {

using miren::testing::ListTreeFiles;
using miren::testing::PathExists;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

// Incompressible bytes, then text: chunks stored raw and as zstd frames.
std::string Contents(std::size_t noise, std::size_t text, std::uint64_t seed) {
  // An xorshift generator makes both halves, so the bytes depend on nothing but the arguments.
  // Zero is the one state it can never leave, hence the + 1: seed 0 starts from state 1.
  std::string bytes;
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  while (bytes.size() < noise) bytes.push_back(static_cast<char>(next() >> 40));
  // Five words repeated at random compress well, which is what makes the second half end up as
  // zstd frames.
  static const char* const kWords[] = {"sword ", "shield ", "potion ", "guild\n", "war "};
  while (bytes.size() < noise + text) bytes += kWords[next() % 5];
  // The last word can overshoot by up to six bytes, as "shield " is seven long and may start on
  // the last free byte, so the surplus is cut.
  bytes.resize(noise + text);
  return bytes;
}

// Every file of the store, path and bytes, in one digest.
std::string StoreDigest(const ScopedTempDir& web) {
  // The order of a folder listing depends on the file system, and the digest depends on the order,
  // hence the sort.
  std::vector<std::string> files = ListTreeFiles(web.path() + "delta-store");
  std::sort(files.begin(), files.end());
  std::string all;
  for (const std::string& file : files) {
    // The lock file and the release records stay out, so the digest speaks for the chunks, indexes
    // and dictionaries.
    if (file.ends_with("store.lock") || file.find("releases") != std::string::npos) continue;
    std::string path = file;
    std::replace(path.begin(), path.end(), '\\', '/');
    // The NUL after the path and after the bytes keeps the two apart: without it a file "ab"
    // holding "c" and a file "a" holding "bc" would add the same text.
    all += path + '\0' + ReadTestFile(web.path() + "delta-store/" + path) + '\0';
  }
  platform::Sha256Digest digest;
  platform::ComputeSha256(all.data(), all.size(), &digest);
  return platform::Sha256Hex(digest);
}

// Builds the entry a manifest would hold for exactly these contents. A test that wants a mismatch
// passes contents other than the file's.
ManifestFile EntryFor(const std::string& path, const std::string& contents) {
  ManifestFile entry;
  entry.path = path;
  entry.size = contents.size();
  entry.md5 = miren::testing::Md5Hex(contents);
  return entry;
}

// The Linux and the Windows builds cut, compress and name alike: the same
// bytes give the same store, byte for byte, on both (this test runs in both
// suites against the same digests).
TEST(StoreFileTest, WritesTheSameStoreBytesOnEveryBuild) {
  ScopedTempDir web;
  ScopedTempDir release;
  const std::string contents = Contents(600000, 600000, 11);
  WriteTestFile(release.path(), "pack.bin", contents);
  ManifestDelta delta;
  StoreStats stats;
  std::string error;
  ASSERT_TRUE(StoreFile(web.path(), release.Native("pack.bin"), EntryFor("pack.bin", contents), 4,
                        {}, &delta, &stats, &error))
      << error;
  // These values are pinned: a deliberate change of how files are cut, compressed or indexed needs
  // new ones, while a difference between two platforms is the very failure the test looks for.
  EXPECT_EQ(delta.indexSha256, "96cb0bbb8450153331f01b6af0908c9e465a022d4fb41c9b4ef33034c5a752ce");
  EXPECT_EQ(delta.indexSize, 118u);
  EXPECT_EQ(StoreDigest(web), "e557859be340e6d15f31aa2ae81fa68fc739c4cb3b5a1a467ebb4c9a9c198c25");
  EXPECT_EQ(stats.files, 1u);
  // The store was empty, so each chunk counts as new; equality also means that no chunk occurs
  // twice in the file.
  EXPECT_EQ(stats.chunks, stats.chunksWritten);
  // Three quarters of 1,200,000 bytes is 900,000. The 600,000 bytes of noise do not shrink, so the
  // text and the index together must fit in less than 300,000.
  EXPECT_LT(stats.storedBytes, contents.size() * 3 / 4);

  // Stored again: nothing new, the same index.
  ManifestDelta again;
  // A fresh count, so that chunksWritten below speaks of the second call alone.
  StoreStats second;
  ASSERT_TRUE(StoreFile(web.path(), release.Native("pack.bin"), EntryFor("pack.bin", contents), 4,
                        {}, &again, &second, &error))
      << error;
  EXPECT_EQ(again.indexSha256, delta.indexSha256);
  EXPECT_EQ(second.chunksWritten, 0u);
}

// Text gets a dictionary, trained alike by both builds; stored again with
// it kept, nothing is new.
TEST(StoreFileTest, TrainsTheSameDictionaryOnEveryBuild) {
  ScopedTempDir web;
  ScopedTempDir release;
  const std::string contents = miren::testing::GameText(4500000, 12);
  WriteTestFile(release.path(), "text.bin", contents);
  ManifestDelta delta;
  StoreStats stats;
  std::string error;
  ASSERT_TRUE(StoreFile(web.path(), release.Native("text.bin"), EntryFor("text.bin", contents), 4,
                        {}, &delta, &stats, &error))
      << error;
  EXPECT_EQ(delta.indexSha256, "8515f55878fdd7dc75c85840c2d754ffedf3e7578f9d93390fb9c27f4f428a96");
  EXPECT_EQ(StoreDigest(web), "c7408cf4c93035d8ac855aaabee5251168ee05e474c16e19a8ccaffb2015d755");
  // One dictionary serves the whole file.
  ASSERT_EQ(ListTreeFiles(web.path() + "delta-store/dictionaries").size(), 1u);

  delta::ChunkIndex index;
  ASSERT_TRUE(ReadWholeIndex(web.path(), delta.indexSha256, &index, nullptr));
  // Without this check an index that names no dictionary would be passed on as "none", and the
  // second call would no longer test that a dictionary is kept.
  ASSERT_TRUE(index.dictionary.present());
  ManifestDelta again;
  StoreStats second;
  ASSERT_TRUE(StoreFile(web.path(), release.Native("text.bin"), EntryFor("text.bin", contents), 4,
                        index.dictionary, &again, &second, &error))
      << error;
  EXPECT_EQ(again.indexSha256, delta.indexSha256);
  EXPECT_EQ(second.chunksWritten, 0u);
}

// Both contents are 300,000 bytes long and differ only by seed, so the size agrees and the MD5 has
// to tell them apart.
TEST(StoreFileTest, RefusesAFileThatIsNotTheManifests) {
  ScopedTempDir web;
  WriteTestFile(web.path(), "pack.bin", Contents(300000, 0, 1));
  ManifestDelta delta;
  StoreStats stats;
  std::string error;
  EXPECT_FALSE(StoreFile(web.path(), web.Native("pack.bin"),
                         EntryFor("pack.bin", Contents(300000, 0, 2)), 2, {}, &delta, &stats,
                         &error));
  EXPECT_EQ(error, web.Native("pack.bin") +
                       " no longer matches its manifest entry; run patchtool manifest again");
}

TEST(WithDeltaLinesTest, PutsTheLinesBeforeTheClosingLinesWithTheTextsLineEnds) {
  const std::string a(64, 'a');
  const std::string b(64, 'b');
  // The first path is spelled with a backslash on purpose: a text whose file line says
  // data/pack.bin must get that spelling. A delta without a file line, as other.bin in the second
  // case, keeps its own.
  const std::vector<ManifestDelta> deltas = {{"data\\pack.bin", a, 1234}, {"other.bin", b, 99}};
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"plain", "version 1\nfile x 5 data/pack.bin\nfile y 6 other.bin\n",
       "version 1\nfile x 5 data/pack.bin\nfile y 6 other.bin\ndelta " + a +
           " 1234 data/pack.bin\ndelta " + b + " 99 other.bin\n"},
      {"CR LF and an end line", "version 1\r\nfile x 5 data\\pack.bin\r\nend 1\r\n",
       "version 1\r\nfile x 5 data\\pack.bin\r\ndelta " + a + " 1234 data\\pack.bin\r\ndelta " + b +
           " 99 other.bin\r\nend 1\r\n"},
      {"old lines replaced, no final line end",
       "version 1\nfile x 5 other.bin\ndelta " + std::string(64, 'c') + " 1 other.bin\nsigned 5 0",
       "version 1\nfile x 5 other.bin\ndelta " + a + " 1234 data\\pack.bin\ndelta " + b +
           " 99 other.bin\nsigned 5 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string result;
    std::string error;
    ASSERT_TRUE(WithDeltaLines(c.text, deltas, &result, &error)) << error;
    EXPECT_EQ(result, c.expected);
    // Parsing the result back shows that the lines are valid wherever they were put, and that
    // either spelling in the text reads as data\pack.bin.
    PatchManifest parsed;
    ASSERT_TRUE(ParseManifest(result, &parsed));
    ASSERT_EQ(parsed.deltas.size(), 2u);
    EXPECT_EQ(parsed.deltas[0].path, "data\\pack.bin");
    EXPECT_EQ(parsed.deltas[1].indexSize, 99u);
  }
  // A signature covers the lines before it: adding lines would break it.
  std::string result;
  std::string error;
  const std::string signedText = "version 1\nfile x 5 other.bin\nend 1\nsignature ed25519 k s\n";
  EXPECT_FALSE(WithDeltaLines(signedText, deltas, &result, &error));
  EXPECT_EQ(error,
            "the manifest is signed and lacks these \"delta\" lines; sign it again after adding "
            "them");
  // With no deltas to add and none in the text, the signed bytes stay as they are, so the call
  // succeeds and returns the text unchanged.
  EXPECT_TRUE(WithDeltaLines(signedText, {}, &result, &error)) << error;
  EXPECT_EQ(result, signedText);
}

// Each test has one web root that lives through all its releases, so the store builds up as it
// would on a server, while the release folder is made anew for each release.
class StoreCommandsTest : public ::testing::Test {
 protected:
  // Takes one release through the manifest and publish commands. A failed ASSERT here leaves only
  // this helper, not the test that called it.
  void Release(std::int32_t version,
               const std::vector<std::pair<std::string, std::string>>& files) {
    // Emptied first, or files of the release before would be listed in the new manifest too.
    std::filesystem::remove_all(release_.path());
    std::filesystem::create_directories(release_.path());
    for (const auto& [path, contents] : files) WriteTestFile(release_.path(), path, contents);
    ASSERT_EQ(
        RunCommand(RunManifestCommand, {release_.path(), "--version", std::to_string(version)})
            .exit,
        kExitOk);
    const CommandResult publish =
        RunCommand(RunPublishCommand, {release_.path(), web_.path(), "--delete-unlisted"});
    ASSERT_EQ(publish.exit, kExitOk) << publish.err;
  }
  // Counts stored files, not uses: a chunk that two files or two releases share counts once.
  std::size_t Chunks() const { return ListTreeFiles(web_.path() + "delta-store/chunks").size(); }

  ScopedTempDir release_;
  ScopedTempDir web_;
};

// Three contents from different seeds share no chunks, so the growth of the store after each
// publish tells how many chunks each content has. The gc runs are then checked against sums of
// these numbers.
TEST_F(StoreCommandsTest, GcKeepsWhatTheLastReleasesUseAndPublishLeavesTheStoreAlone) {
  const std::string one = Contents(400000, 0, 1);
  const std::string two = Contents(400000, 0, 2);
  const std::string three = Contents(400000, 0, 3);
  Release(1, {{"a.bin", one}});
  const std::size_t ofOne = Chunks();
  Release(2, {{"a.bin", two}});
  const std::size_t ofTwo = Chunks() - ofOne;
  Release(3, {{"a.bin", three}, {"copy.bin", two}});
  const std::size_t ofThree = Chunks() - ofOne - ofTwo;  // copy.bin is two's, stored once
  // Publishing with --delete-unlisted never takes the store for unlisted files.
  EXPECT_GT(ofOne, 0u);
  EXPECT_GT(ofThree, 0u);

  // Keeping two releases leaves 2 and 3, which use `two` and `three`; only the chunks of `one` may
  // go.
  const CommandResult keepTwo = RunCommand(RunGcCommand, {web_.path(), "--keep", "2"});
  ASSERT_EQ(keepTwo.exit, kExitOk) << keepTwo.err;
  EXPECT_EQ(Chunks(), ofTwo + ofThree);
  const CommandResult keepOne = RunCommand(RunGcCommand, {web_.path(), "--keep", "1"});
  ASSERT_EQ(keepOne.exit, kExitOk) << keepOne.err;
  EXPECT_EQ(Chunks(), ofTwo + ofThree);  // release 3 uses both
  const CommandResult verify = RunCommand(RunVerifyCommand, {web_.path()});
  EXPECT_EQ(verify.exit, kExitOk) << verify.out;
  // Two indexes, because a.bin and copy.bin of release 3 have different contents; that of release
  // 1 is gone.
  EXPECT_NE(verify.out.find("chunk store: 2 indexes and "), std::string::npos) << verify.out;

  // A kept index that is gone: gc deletes nothing rather than guess.
  for (const std::string& index : ListTreeFiles(web_.path() + "delta-store/indexes")) {
    std::filesystem::remove(web_.path() + "delta-store/indexes/" + index);
  }
  const CommandResult broken = RunCommand(RunGcCommand, {web_.path()});
  EXPECT_EQ(broken.exit, kExitFailed);
  // The count shows that the failed run removed no chunk, though no index was left to name any.
  EXPECT_EQ(Chunks(), ofTwo + ofThree);
  EXPECT_EQ(RunCommand(RunVerifyCommand, {web_.path()}).exit, kExitFailed);
}

// big.bin has 600,000 bytes and small.txt five, on either side of kMinIndexedFileBytes (262,144),
// so exactly one delta line is expected.
TEST_F(StoreCommandsTest, StoreGivesAnExistingWebRootItsChunksAndDeltaLines) {
  const std::string contents = Contents(300000, 300000, 4);
  WriteTestFile(release_.path(), "big.bin", contents);
  WriteTestFile(release_.path(), "small.txt", "small");
  ASSERT_EQ(RunCommand(RunManifestCommand, {release_.path(), "--version", "5"}).exit, kExitOk);
  ASSERT_EQ(RunCommand(RunPublishCommand, {release_.path(), web_.path(), "--no-delta"}).exit,
            kExitOk);
  // Shows that --no-delta made no store, so what is checked below is the work of the store
  // command.
  EXPECT_FALSE(PathExists(web_.Native("delta-store")));
  const CommandResult store = RunCommand(RunStoreCommand, {web_.path()});
  ASSERT_EQ(store.exit, kExitOk) << store.err;
  PatchManifest manifest;
  ASSERT_TRUE(ParseManifest(ReadTestFile(web_.Native("manifest.txt")), &manifest));
  ASSERT_EQ(manifest.deltas.size(), 1u);
  EXPECT_EQ(manifest.deltas[0].path, "big.bin");
  EXPECT_EQ(RunCommand(RunVerifyCommand, {web_.path()}).exit, kExitOk);
}

// A dictionary is a store object like the others: verify checks it and the
// frames made with it, gc keeps it while a kept index names it.
TEST_F(StoreCommandsTest, VerifyAndGcKnowTheDictionaries) {
  // As long as the text in the dictionary test above, so that publishing trains a dictionary here
  // too.
  const std::string text = miren::testing::GameText(4500000, 5);
  Release(1, {{"text.bin", text}});
  const std::vector<std::string> dictionaries =
      ListTreeFiles(web_.path() + "delta-store/dictionaries");
  ASSERT_EQ(dictionaries.size(), 1u);
  const std::string dictionary = web_.path() + "delta-store/dictionaries/" + dictionaries[0];
  const CommandResult verify = RunCommand(RunVerifyCommand, {web_.path()});
  EXPECT_EQ(verify.exit, kExitOk) << verify.out;

  const std::string bytes = ReadTestFile(dictionary);
  std::string damaged = bytes;
  // One flipped bit in the middle leaves name and size as they were, so only a check of the
  // contents can notice it.
  damaged[damaged.size() / 2] ^= 1;
  WriteTestFile(web_.path(), "delta-store/dictionaries/" + dictionaries[0], damaged);
  const CommandResult bad = RunCommand(RunVerifyCommand, {web_.path()});
  EXPECT_EQ(bad.exit, kExitFailed);
  EXPECT_NE(bad.out.find(dictionaries[0]), std::string::npos) << bad.out;
  // Put back, so that the publish and gc below start from an intact store.
  WriteTestFile(web_.path(), "delta-store/dictionaries/" + dictionaries[0], bytes);

  // Release 2 no longer has the file: gc of all but it drops the dictionary
  // and the frames made with it.
  Release(2, {{"other.bin", Contents(400000, 0, 6)}});
  const CommandResult gc = RunCommand(RunGcCommand, {web_.path(), "--keep", "1"});
  ASSERT_EQ(gc.exit, kExitOk) << gc.err;
  EXPECT_FALSE(PathExists(dictionary));
  // Release 2 holds nothing but noise, whose chunks are stored raw, so any other ending would be a
  // frame left over from text.bin.
  for (const std::string& chunk : ListTreeFiles(web_.path() + "delta-store/chunks")) {
    EXPECT_TRUE(chunk.ends_with(".raw")) << chunk;
  }
  EXPECT_EQ(RunCommand(RunVerifyCommand, {web_.path()}).exit, kExitOk);
}

}  // namespace
}  // namespace miren::tools
