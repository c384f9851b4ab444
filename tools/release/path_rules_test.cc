/*
 * Checks the path explanations against the launcher's own code as well as against expected words.
 * Each case compares the reason text and then asks the real judge: the manifest parser in the
 * first test, a saved and reloaded file cache in the second. A rule that drifts from the
 * launcher's behaviour fails even if its wording still matches.
 */
#include "tools/release/path_rules.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "common/text.h"
#include "patch/local_state.h"
#include "tests/support/temp_dir.h"

namespace miren::tools {
namespace {

TEST(PathRulesTest, ExplainsWhatTheParserDropsOrChanges) {
  using Kind = ManifestPathKind;
  // The path is a std::string so that a case can hold a zero byte, which needs an explicit length.
  // The same path can differ by kind: "a\.\b" is kept for a file and refused for a prune folder.
  const struct {
    std::string path;
    Kind kind;
    const char* problem;  // part of the reason; empty when the path is kept
  } kCases[] = {
      {"data\\a.bin", Kind::kFile, ""},
      {"Game Data\\My File+1.bin", Kind::kFile, ""},
      {"a\\.\\b", Kind::kFile, ""},  // "." is only refused in prune folders
      {"trailing blank ", Kind::kFile, ""},
      {" lead", Kind::kFile, "starts with a blank"},
      {"\tlead", Kind::kFile, "starts with a blank"},
      {"a\nb", Kind::kFile, "line break"},
      {"a\r", Kind::kFile, "line break"},
      {"c:\\x", Kind::kFile, "':'"},
      {"\\abs", Kind::kFile, "separator"},
      {"..\\evil.dll", Kind::kFile, "\"..\""},
      {"a\\..\\b", Kind::kFile, "\"..\""},
      {"a..b\\..c", Kind::kFile, ""},
      {"a/b", Kind::kFile, "'/'"},
      {std::string("a\0b", 3), Kind::kFile, "zero byte"},
      {"esc\x1b[2J", Kind::kFile, "control byte"},
      {"del\x7f", Kind::kRemove, "control byte"},
      {"tab\tinside", Kind::kPrune, "control byte"},
      {"", Kind::kFile, "empty"},
      {"data", Kind::kPrune, ""},
      {".", Kind::kPrune, "\".\""},
      {"a\\.\\b", Kind::kPrune, "\".\""},
      {"data\\", Kind::kPrune, "ends with"},
      {"old\\stale.bin", Kind::kRemove, ""},
      {"old\\stale.bin ", Kind::kRemove, "white space"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("[" + c.path + "]");
    const std::string problem = DescribePathProblem(c.path, c.kind);
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    // The explanation must never contradict the parser.
    EXPECT_EQ(problem.empty(), ParserKeepsPath(c.path, c.kind));
  }
}

TEST(PathRulesTest, ExplainsWhatTheFileCacheLoses) {
  // The lengths sit on both sides of the limit. "deep\" with 944 more characters makes 5 + 944 =
  // 949, which shows that the whole path counts and not just the file name. White space is refused
  // only at the front.
  const struct {
    std::string path;
    const char* problem;  // part of the reason; empty when the cache keeps the path
  } kCases[] = {
      {"data\\a.bin", ""},
      {"trailing blank ", ""},
      {"inner\v\\tab", ""},
      {"\vlead", "white space"},
      {"\flead", "white space"},
      {std::string(948, 'p'), ""},
      {std::string(949, 'p'), "longer than 948 bytes"},
      {"deep\\" + std::string(944, 'p'), "longer than 948 bytes"},
  };
  miren::testing::ScopedTempDir game;
  const std::string gameFolder = game.path() + "/";
  for (const auto& c : kCases) {
    SCOPED_TRACE("[" + c.path + "]");
    const std::string problem = DescribeFileCacheProblem(c.path);
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    // The launcher's own cache, with numbers of the greatest width, decides.
    const FileCacheEntry entry{UINT64_MAX, UINT64_MAX, std::string(32, 'd')};
    // Entries are stored and looked up by the path in lower-case ASCII, so both sides must use
    // LowerAscii.
    FileCache saved;
    saved[LowerAscii(c.path)] = entry;
    SaveFileCache(gameFolder, {{c.path, entry.md5, entry.size}}, saved);
    // Starts empty in every round, so an entry found afterwards was put there by LoadFileCache.
    FileCache loaded;
    LoadFileCache(gameFolder, &loaded);
    const auto it = loaded.find(LowerAscii(c.path));
    // Finding the path is not enough: an entry whose digest, size or time came back changed counts
    // as lost too.
    const bool kept = it != loaded.end() && it->second.md5 == entry.md5 &&
                      it->second.size == entry.size &&
                      it->second.lastWriteTime == entry.lastWriteTime;
    EXPECT_EQ(problem.empty(), kept);
  }
}

}  // namespace
}  // namespace miren::tools
