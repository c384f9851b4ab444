#include "platform/text_cut.h"

#include <gtest/gtest.h>

namespace miren::platform {
namespace {

// A box that holds `limit` characters, the ellipsis counting as one.
std::function<bool(std::string_view)> Holds(std::size_t limit, int* calls = nullptr) {
  return [limit, calls](std::string_view text) {
    if (calls != nullptr) ++*calls;
    std::size_t characters = 0;
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters <= limit;
  };
}

TEST(CutToFitTest, ShortensToTheLongestPrefixThatFitsWithItsEllipsis) {
  struct Case {
    std::string_view text;
    TextTrimming trimming;
    std::size_t limit;
    std::string_view expected;
  } cases[] = {
      {"UPDATING", TextTrimming::kEllipsisCharacter, 20, "UPDATING"},
      {"UPDATING", TextTrimming::kEllipsisCharacter, 8, "UPDATING"},
      {"UPDATING", TextTrimming::kEllipsisCharacter, 7, "UPDATI…"},
      {"File 1 / 49402", TextTrimming::kEllipsisCharacter, 12, "File 1 / 49…"},
      // Blanks before the ellipsis go.
      {"Miren Online", TextTrimming::kEllipsisCharacter, 7, "Miren…"},
      {"Miren Online Launcher", TextTrimming::kEllipsisWord, 18, "Miren Online…"},
      {"Miren Online Launcher", TextTrimming::kEllipsisWord, 9, "Miren…"},
      // No blank to cut at: between characters.
      {"Unterbrechungsfrei", TextTrimming::kEllipsisWord, 6, "Unter…"},
      // A character of several bytes is never split.
      {"Игры и мир", TextTrimming::kEllipsisCharacter, 4, "Игр…"},
      {"ab", TextTrimming::kEllipsisCharacter, 0, "…"},
      {"abcdef", TextTrimming::kNone, 2, "abcdef"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutToFit(c.text, c.trimming, Holds(c.limit)), c.expected)
        << c.text << " in " << c.limit;
  }
}

TEST(CutToFitTest, ALongTextCostsAFewMeasurementsNotOnePerCharacter) {
  const std::string text(4000, 'x');
  int calls = 0;
  EXPECT_EQ(CutToFit(text, TextTrimming::kEllipsisCharacter, Holds(100, &calls)),
            std::string(99, 'x') + "…");
  EXPECT_LE(calls, 14);
}

}  // namespace
}  // namespace miren::platform
