#include "tools/output/output_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/output/json_writer.h"

namespace miren::tools {
namespace {

TEST(PrintableTest, EscapesWhatCouldDriveATerminalAndKeepsUtf8) {
  const struct {
    std::string text;
    std::string printable;
  } kCases[] = {
      {"Data\\Maps\\a b+1.map", "Data\\Maps\\a b+1.map"},
      {"\x1b[2Jcleared", "\\x1b[2Jcleared"},
      {"line\nbreak\r\t", "line\\x0abreak\\x0d\\x09"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7f"},
      {"caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80", "caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80"},
      // A C1 control in its UTF-8 form, a lone continuation byte, a cut
      // sequence, an overlong '/', a surrogate.
      {"\xc2\x9b", "\\xc2\\x9b"},
      {"a\x80z", "a\\x80z"},
      {"\xe6\x97", "\\xe6\\x97"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.printable);
    EXPECT_EQ(Printable(c.text), c.printable);
  }
}

TEST(CountOfTest, OneIsSingular) {
  EXPECT_EQ(CountOf(1, "file"), "1 file");
  EXPECT_EQ(CountOf(0, "file"), "0 files");
  EXPECT_EQ(CountOf(2, "entry", "entries"), "2 entries");
  EXPECT_EQ(CountOf(1, "entry", "entries"), "1 entry");
}

TEST(JsonWriterTest, WritesADocumentAnyParserReadsBackWithTheSameTexts) {
  const std::string kTexts[] = {
      "plain",
      "quote \" and backslash \\ in Data\\a.bin",
      std::string("controls \0\x01\n\r\t\x1f\x7f", 16),
      "caf\xc3\xa9 \xf0\x9f\x98\x80",
  };
  std::ostringstream out;
  JsonWriter json(out);
  json.BeginObject();
  json.Key("texts").BeginArray();
  for (const std::string& text : kTexts) json.String(text);
  json.EndArray();
  json.Key("empty").BeginObject().EndObject();
  json.Key("list").BeginArray().Number(-3).Unsigned(18446744073709551615u).Bool(true).Null();
  json.EndArray();
  json.Key("not utf-8").String("a\xff\xc3z");
  json.EndObject();
  json.Finish();

  const nlohmann::json parsed = nlohmann::json::parse(out.str());
  ASSERT_EQ(parsed["texts"].size(), std::size(kTexts));
  for (size_t i = 0; i < std::size(kTexts); ++i) EXPECT_EQ(parsed["texts"][i], kTexts[i]);
  EXPECT_TRUE(parsed["empty"].empty());
  EXPECT_EQ(parsed["list"][0], -3);
  EXPECT_EQ(parsed["list"][1].get<std::uint64_t>(), 18446744073709551615u);
  EXPECT_EQ(parsed["list"][2], true);
  EXPECT_TRUE(parsed["list"][3].is_null());
  // Stray bytes become U+FFFD; the letters around them stay.
  EXPECT_EQ(parsed["not utf-8"], "a\xef\xbf\xbd\xef\xbf\xbdz");
  EXPECT_EQ(out.str().back(), '\n');
}

}  // namespace
}  // namespace miren::tools
