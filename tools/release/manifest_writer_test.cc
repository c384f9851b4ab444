/*
 * Checks that a written manifest reads back as its record and that altered texts are refused with
 * the right message. The first test formats a one-file manifest, derives damaged variants from it
 * and runs each through VerifyManifestText. The second looks at the closing lines alone.
 */
#include "tools/release/manifest_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/http.h"

namespace miren::tools {
namespace {

TEST(VerifyManifestTextTest, RefusesWhatTheLauncherReadsDifferently) {
  PatchManifest expected;
  expected.version = 4;
  expected.files = {{"data\\a.bin", std::string(32, 'a'), 3}};
  const std::string text = FormatManifest(expected);
  // Comment lines fill a text up to the size the launcher still fetches
  // whole; the end line stays last.
  const std::string endLine = text.substr(text.find("end "));
  // Builds a text of exactly `size` bytes by putting comment lines before the end line. Each round
  // adds at most 4096 bytes and never more than remain. A remainder of 1 works too: the '#' itself
  // is overwritten by '\n' and leaves an empty line.
  const auto padded = [&text, &endLine](std::size_t size) {
    std::string padding = text.substr(0, text.size() - endLine.size());
    while (padding.size() + endLine.size() < size) {
      const std::size_t line = std::min<std::size_t>(size - endLine.size() - padding.size(), 4096);
      padding.push_back('#');
      padding.append(line - 1, 'p');
      padding.back() = '\n';
    }
    return padding + endLine;
  };
  // Each damaged text must get past the checks that come before the one it aims at. The extra file
  // therefore comes with "end 2", while the extra prune line keeps "end 1", since only files are
  // counted. The text with no end line at all still reaches the entry comparison.
  const struct {
    const char* name;
    std::string text;
    const char* error;  // empty when the text reads back as written
  } kCases[] = {
      {"as written", text, ""},
      {"at the fetch limit", padded(platform::kMaxBodyBytes), ""},
      {"one byte past the fetch limit", padded(platform::kMaxBodyBytes + 1),
       "the launcher reads no more than 67108864"},
      {"no version line", text.substr(text.find('\n') + 1), "no version line"},
      {"another version", "version 5\n" + text.substr(text.find('\n') + 1), "another version"},
      {"a file lost", text.substr(0, text.find("file ")), "misread the entry for data\\a.bin"},
      {"a file lost before the end line",
       text.substr(0, text.find("file ")) + text.substr(text.find("end ")), "cut or altered"},
      {"a file more after the end line", text + "file " + std::string(32, 'b') + " 1 b.bin\n",
       "cut or altered"},
      {"a file more, counted",
       text.substr(0, text.find("end ")) + "file " + std::string(32, 'b') + " 1 b.bin\nend 2\n",
       "more file entries"},
      {"a prune line more", text.substr(0, text.find("end ")) + "prune data\nend 1\n",
       "prune entry"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const bool verified = VerifyManifestText(c.text, expected, &error);
    EXPECT_EQ(verified, *c.error == '\0');
    if (!verified) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(FormatManifestTest, EndsWithTheLineThatCountsTheFiles) {
  PatchManifest manifest;
  manifest.version = 2;
  manifest.files = {{"a.bin", std::string(32, 'a'), 1}, {"b.bin", std::string(32, 'b'), 2}};
  manifest.pruneList = {"data"};
  const std::string text = FormatManifest(manifest);
  // Two files and a prune line give "end 2", not 3, and the count stands after the prune line.
  EXPECT_TRUE(text.ends_with("prune data\nend 2\n")) << text;
}

}  // namespace
}  // namespace miren::tools
