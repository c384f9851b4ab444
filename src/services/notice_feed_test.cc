#include "services/notice_feed.h"

#include <gtest/gtest.h>

#include <string>

#include "common/build_settings.h"
#include "common/unicode.h"
#include "platform/ui_language.h"
#include "tests/support/environment.h"

namespace miren {
namespace {

std::vector<NoticeItem> MustParseFeed(const std::string& feed, std::string_view code = "") {
  std::vector<NoticeItem> list;
  EXPECT_TRUE(ParseNoticeFeed(feed, code, &list)) << feed;
  return list;
}

std::string Feed(const std::string& items) { return "{\"items\":[" + items + "]}"; }

std::string WebLink(const std::string& path) {
  std::string link = "https://";
  link += build_settings::kWebHost;
  link += path;
  return link;
}

TEST(ParseNoticeFeed, RejectsDocumentsThatAreNotFeeds) {
  for (const char* text : {"", "[]", "[{\"items\":[]}]", "{\"items\":{}}", "{\"items\":\"x\"}",
                           "{\"news\":[]}", "{\"items\":[],}", "{\"items\":[]} trailing"}) {
    SCOPED_TRACE(text);
    std::vector<NoticeItem> list(1);
    EXPECT_FALSE(ParseNoticeFeed(text, "", &list));
    EXPECT_TRUE(list.empty());
  }
}

TEST(ParseNoticeFeed, AnEmptyItemsArrayIsASuccess) {
  EXPECT_TRUE(MustParseFeed("\xEF\xBB\xBF{\"items\":[], \"other\": 1}\r\n").empty());
}

TEST(ParseNoticeFeed, KeepsTheFirstThreeUsableItems) {
  const std::vector<NoticeItem> list = MustParseFeed(Feed(
      R"("not an object", {"body":["no title"]}, {"title":" \t\n\u0001 "}, {"title":42},)"
      R"({"title":"One"},{"title":"Two"},{"title":"Three"},{"title":"Four"},{"title":"Five"})"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].title, u"One");
  EXPECT_EQ(list[1].title, u"Two");
  EXPECT_EQ(list[2].title, u"Three");
}

TEST(ParseNoticeFeed, CleansTitlesAndBodies) {
  const std::string title81(81, 'a');
  const std::string title80(80, 'b');
  const std::vector<NoticeItem> list = MustParseFeed(
      Feed("{\"title\":\"" + title81 + "\",\"body\":[\"  first\\tline\\u0007 \", \"second\"]}," +
           "{\"title\":\"" + title80 + "\",\"body\":\"a plain string\"}," +
           "{\"title\":\"  x  \\u2603  \",\"body\":[1, \"not first\"]}"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].title.size(), 80u);
  EXPECT_EQ(list[0].title, std::u16string(79, u'a') + u"\u2026");
  EXPECT_EQ(list[0].body, u"first line");
  EXPECT_EQ(list[1].title, Utf8ToUtf16(title80));
  EXPECT_EQ(list[1].body, u"");
  EXPECT_EQ(list[2].title, u"x  \u2603");  // inner blanks stay
  EXPECT_EQ(list[2].body, u"");
}

TEST(CleanNoticeText, ReplacesTrimsAndCuts) {
  struct Case {
    std::u16string text;
    size_t limit;
    std::u16string clean;
  };
  const Case cases[] = {
      {u"", 80, u""},
      {u"   ", 80, u""},
      {u"\r\n\t", 80, u""},
      {u"\tab\ncd\r", 80, u"ab cd"},
      {u"\u00A0a\u00A0", 80, u"\u00A0a\u00A0"},  // only U+0020 is trimmed
      {u"abcdef", 6, u"abcdef"},
      {u"abcdefg", 6, u"abcde\u2026"},
      {u"  abcdef  ", 6, u"abcdef"},  // trimmed before the length counts
      {std::u16string(301, u'z'), 300, std::u16string(299, u'z') + u"\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    EXPECT_EQ(CleanNoticeText(c.text, c.limit), c.clean);
  }
}

TEST(ParseNoticeFeed, ChoosesTheKindFromTheLevel) {
  struct Case {
    const char* level;  // JSON text of the member, or null for none
    std::u16string kind;
  };
  const Case cases[] = {
      {"\"Event\"", u"event"},     {"\"MAINTENANCE\"", u"maintenance"},
      {"\"warning\"", u"warning"}, {"\"info\"", u"info"},
      {"\"notice\"", u"info"},     {"\"update\"", u"info"},
      {"\" event\"", u"info"},     {"3", u"info"},
      {nullptr, u"info"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level ? c.level : "none");
    std::string item = "{\"title\":\"t\"";
    if (c.level) item += std::string(",\"level\":") + c.level;
    item += "}";
    const std::vector<NoticeItem> list = MustParseFeed(Feed(item));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, c.kind);
  }
}

TEST(ParseNoticeFeed, KeepsOnlyAllowedLinks) {
  struct Case {
    std::string link;
    std::string kept;
  };
  const std::string longLink = WebLink(std::string("/").append(511 - WebLink("/").size(), 'p'));
  const std::string tooLong = longLink + "q";
  const std::string invite =
      std::string("https://").append(build_settings::kDiscordInviteHost).append("/abc");
  const Case cases[] = {
      {WebLink("/news/1"), WebLink("/news/1")},
      {invite, invite},
      {std::string("http://").append(build_settings::kWebHost).append("/"), ""},
      {"https://evil.example.org/", ""},
      {"javascript:alert(1)", ""},
      // An escaped NUL would cut the link to the host before it when opened.
      {"https://evil.example.org\\u0000." + std::string(build_settings::kWebHost) + "/", ""},
      {longLink, longLink},  // 511 units
      {tooLong, ""},         // 512 units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const std::vector<NoticeItem> list =
        MustParseFeed(Feed("{\"title\":\"t\",\"link\":\"" + c.link + "\"}"));
    ASSERT_EQ(list.size(), 1u);  // the item stays, with or without its link
    EXPECT_EQ(list[0].link, c.kept);
  }
  const std::vector<NoticeItem> list = MustParseFeed(Feed(R"({"title":"t","link":["x"]})"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].link, "");
}

TEST(ParseNoticeFeed, UsesTheTranslationForTheInterfaceLanguage) {
  const std::string feed = Feed(
      R"({"title":"Update","body":["Hello"],"translations":{)"
      R"("id":{"title":"Pembaruan","body":["Halo"]},"ms":{"title":"Kemas kini"},)"
      R"("fil":{"title":"","body":["ignored"]}}},)"
      R"({"title":"Second","body":["Body"],"translations":{"id":{"title":"Kedua","body":"plain"}}},)"
      R"({"title":"Third","body":["Body"],"translations":["id"]})");
  struct Case {
    std::string code;
    std::u16string title0, body0, title1, body1;
  };
  const Case cases[] = {
      {"", u"Update", u"Hello", u"Second", u"Body"},
      {"id", u"Pembaruan", u"Halo", u"Kedua", u""},  // a translated body replaces the original
      {"ms", u"Kemas kini", u"Hello", u"Second", u"Body"},  // no translated body: original stays
      {"fil", u"Update", u"Hello", u"Second", u"Body"},     // empty translated title: ignored whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::vector<NoticeItem> list = MustParseFeed(feed, c.code);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].title, c.title0);
    EXPECT_EQ(list[0].body, c.body0);
    EXPECT_EQ(list[1].title, c.title1);
    EXPECT_EQ(list[1].body, c.body1);
    EXPECT_EQ(list[2].title, u"Third");
  }
}

TEST(ParseNoticeFeed, TranslatedTitlesMakeItemsUsable) {
  // The untranslated title is unusable, the translation is not.
  const std::vector<NoticeItem> list =
      MustParseFeed(Feed(R"({"title":"   ","translations":{"id":{"title":"Judul"}}})"), "id");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].title, u"Judul");
}

TEST(ParseNoticeFeed, AnIndonesianInterfaceShowsTheIndonesianTranslation) {
  const std::string feed =
      Feed(R"({"title":"Update","translations":{"id":{"title":"Pembaruan"}}})");
  std::vector<NoticeItem> list;
  {
    const testing::ScopedEnvironmentVariable language("LANGUAGE", "id_ID.UTF-8");
    ASSERT_TRUE(ParseNoticeFeed(feed, &list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, u"Pembaruan");
  }
  const testing::ScopedEnvironmentVariable language("LANGUAGE", "en_US.UTF-8");
  ASSERT_TRUE(ParseNoticeFeed(feed, &list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].title, u"Update");
}

TEST(TranslationCodeFor, MapsThreeLanguagesOnly) {
  EXPECT_EQ(TranslationCodeFor(platform::kLanguageIndonesian), "id");
  EXPECT_EQ(TranslationCodeFor(0x0421), "id");  // sub-language bits are ignored
  EXPECT_EQ(TranslationCodeFor(platform::kLanguageMalay), "ms");
  EXPECT_EQ(TranslationCodeFor(0x043E), "ms");
  EXPECT_EQ(TranslationCodeFor(platform::kLanguageFilipino), "fil");
  EXPECT_EQ(TranslationCodeFor(platform::kLanguageEnglish), "");
  EXPECT_EQ(TranslationCodeFor(platform::kLanguageNeutral), "");
}

}  // namespace
}  // namespace miren
