#include "common/unicode.h"

#include <gtest/gtest.h>

namespace miren {
namespace {

TEST(Utf8ToUtf16, ConvertsWellFormedText) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x80\xA6", u"\u2026"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
  }
}

TEST(Utf8ToUtf16, EachIllFormedSequenceBecomesOneReplacement) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"lone high surrogate", "\xED\xA0\xBD", u"\uFFFD"},
      {"surrogate pair in three-byte forms", "\xED\xA0\xBD\xED\xB8\x80", u"\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD"},
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated at the end", "a\xE2\x80", u"a\uFFFD"},
      {"broken by an ASCII byte", "\xE2\x80q", u"\uFFFDq"},
      {"invalid lead", "\xFF\xFE", u"\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
  }
}

TEST(Utf16ToUtf8, RoundTripsAndReplacesLoneSurrogates) {
  EXPECT_EQ(Utf16ToUtf8(u"https://x/\u00E9\u2026\U0001F600"),
            "https://x/\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace miren
