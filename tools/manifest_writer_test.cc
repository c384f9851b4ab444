#include "tools/manifest_writer.h"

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
  // Comment lines fill a text up to the size the launcher still fetches whole.
  const auto padded = [&text](std::size_t size) {
    std::string padding = text;
    while (padding.size() < size) {
      const std::size_t line = std::min<std::size_t>(size - padding.size(), 4096);
      padding.push_back('#');
      padding.append(line - 1, 'p');
      padding.back() = '\n';
    }
    return padding;
  };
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
      {"a file more", text + "file " + std::string(32, 'b') + " 1 b.bin\n", "more file entries"},
      {"a prune line more", text + "prune data\n", "prune entry"},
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

}  // namespace
}  // namespace miren::tools
