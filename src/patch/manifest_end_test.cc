#include "patch/manifest_end.h"

#include <gtest/gtest.h>

#include <string>

#include "patch/manifest.h"

namespace miren {
namespace {

constexpr char kHead[] =
    "version 7\n"
    "maintenance 0\n"
    "file 0cc175b9c0f1b6a831c399e269772661 1 a.txt\n"
    "file 92eb5ffee6ae2fec3ad71c777531578f 1 data\\b.txt\n"
    "prune data\n";

TEST(ManifestEndTest, WholeManifestsPassAndCutOrAlteredOnesFail) {
  struct Case {
    const char* name;
    std::string text;
    bool whole;
  };
  const std::string head = kHead;
  const Case cases[] = {
      {"no end line: read as before", head, true},
      {"counted right", head + "end 2\n", true},
      {"CR LF lines and trailing blank lines", "version 7\r\nfile x 1 a\r\nend 1\r\n\r\n  \r\n",
       true},
      {"a signature line after it", head + "end 2\nsignature ed25519 k s\n\n", true},
      {"cut before the last file line",
       "version 7\nfile 0cc175b9c0f1b6a831c399e269772661 1 a.txt\nend 2\n", false},
      {"a file line added", head + "file 0cc175b9c0f1b6a831c399e269772661 1 c.txt\nend 2\n", false},
      {"a line after it", head + "end 2\nremove a.txt\n", false},
      {"a comment after it", head + "end 2\n# more\n", false},
      {"two signatures", head + "end 2\nsignature a b\nsignature a b\n", false},
      {"two end lines", head + "end 2\nend 2\n", false},
      {"no count", head + "end\n", false},
      {"a count with letters", head + "end 2x\n", false},
      {"a negative count", head + "end -2\n", false},
      {"a count past 64 bits", head + "end 99999999999999999999999\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(CheckManifestEnd(c.text, &error), c.whole);
    EXPECT_EQ(error, c.whole ? "" : kManifestCutError);
  }
}

TEST(ManifestEndTest, TheWrittenLineCountsAndIsIgnoredByTheParser) {
  const std::string text = std::string(kHead) + ManifestEndLine(2);
  EXPECT_EQ(ManifestEndLine(2), "end 2\n");
  std::string error;
  EXPECT_TRUE(CheckManifestEnd(text, &error));
  PatchManifest withEnd;
  PatchManifest without;
  ASSERT_TRUE(ParseManifest(text, &withEnd));
  ASSERT_TRUE(ParseManifest(kHead, &without));
  EXPECT_EQ(withEnd.files.size(), without.files.size());
  EXPECT_EQ(withEnd.pruneList, without.pruneList);
  EXPECT_EQ(withEnd.version, without.version);
}

}  // namespace
}  // namespace miren
