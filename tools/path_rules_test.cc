#include "tools/path_rules.h"

#include <gtest/gtest.h>

namespace miren::tools {
namespace {

TEST(PathRulesTest, ExplainsWhatTheParserDropsOrChanges) {
  using Kind = ManifestPathKind;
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

}  // namespace
}  // namespace miren::tools
