/*
 * Pins down the tree reader through its two public calls: which documents parse, how the tree is
 * shaped, how strings and keys decode, how deep nesting may go, and that reading stops where the
 * given view ends. The table-driven tests name the current row with SCOPED_TRACE, so a failure
 * says which input caused it. MustParse and DecodeString reduce a parse to a value that can be
 * compared.
 */
#include "services/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace miren {
namespace {

// The check is EXPECT_TRUE because the fatal ASSERT macros of gtest need a function that returns
// void. A failed parse is recorded and the partial tree still goes back to the caller.
JsonValue MustParse(std::string_view text) {
  JsonValue root;
  EXPECT_TRUE(ParseJsonDocument(text, &root)) << text;
  return root;
}

// The decoded text of the only member of {"s": <literal>}.
std::u16string DecodeString(const std::string& literal) {
  JsonValue root = MustParse("{\"s\":\"" + literal + "\"}");
  const JsonValue* value = FindMember(root, "s");
  // The marker text turns a missing or wrongly typed value into a plain mismatch in the caller
  // instead of a null dereference.
  if (value == nullptr || value->kind != JsonKind::kString) return u"<not a string>";
  return value->text;
}

TEST(ParseJsonDocument, AcceptsDocuments) {
  struct Case {
    const char* name;
    std::string text;
    JsonKind rootKind;
  };
  // The rows cover each kind a root can have. The word abc passes as a scalar, so kScalar does not
  // promise a valid JSON literal.
  const Case cases[] = {
      {"empty object", "{}", JsonKind::kObject},
      {"empty object with blanks", " \t{ \r\n } ", JsonKind::kObject},
      {"root followed by CR LF and spaces", "{\"a\":1}\r\n  ", JsonKind::kObject},
      {"byte-order mark", "\xEF\xBB\xBF{\"a\":[]}", JsonKind::kObject},
      {"byte-order mark then blanks", "\xEF\xBB\xBF \n[]", JsonKind::kArray},
      {"array root", "[1, \"x\", {}, []]", JsonKind::kArray},
      {"string root", "\"hello\"", JsonKind::kString},
      {"scalar root", "true", JsonKind::kScalar},
      {"exponent number", "12.5e+3", JsonKind::kScalar},
      {"negative number", "-7", JsonKind::kScalar},
      {"bare word", "abc", JsonKind::kScalar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JsonValue root;
    // A fatal check, because the kind of a partial tree means nothing. The first failing row ends
    // the test.
    ASSERT_TRUE(ParseJsonDocument(c.text, &root));
    EXPECT_EQ(root.kind, c.rootKind);
  }
}

// Only the return value is checked, since a failed parse leaves a tree that must not be used.
TEST(ParseJsonDocument, RejectsMalformedDocuments) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The inputs without a root value fail just like broken syntax. The form feed row matters
  // because the C function isspace would accept that byte, while IsJsonSpace does not.
  const Case cases[] = {
      {"empty input", ""},
      {"only blanks", " \r\n\t"},
      {"only a byte-order mark", "\xEF\xBB\xBF"},
      {"trailing comma in object", "{\"a\":1,}"},
      {"trailing comma in array", "[1,]"},
      {"non-blank after the root", "{} x"},
      {"second root", "{}{}"},
      {"form feed is not white space", "{}\f"},
      {"unclosed object", "{\"a\":1"},
      {"unclosed array", "[1"},
      {"missing colon", "{\"a\" 1}"},
      {"unquoted key", "{a:1}"},
      {"missing value", "{\"a\":}"},
      {"missing value at end", "{\"a\":"},
      {"items without comma", "[1 2]"},
      {"empty slot", "[,1]"},
      {"unterminated string", "[\"abc"},
      {"short unicode escape", "[\"\\u12\"]"},
      {"unicode escape cut by the end", "\"\\u12"},
      {"non-hex unicode escape", "[\"\\u12g4\"]"},
      {"backslash as last byte", "\"ab\\"},
      {"semicolon instead of comma", "{\"a\":1;\"b\":2}"},
      {"bare symbol", "[@]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JsonValue root;
    EXPECT_FALSE(ParseJsonDocument(c.text, &root));
  }
}

TEST(ParseJsonDocument, KeepsStructureInDocumentOrder) {
  JsonValue root = MustParse(R"({"b": [1, "two", {"c": []}], "a": "x", "b": "dup"})");
  ASSERT_EQ(root.kind, JsonKind::kObject);
  // The repeated "b" keeps its own entry, so three members remain instead of two.
  ASSERT_EQ(root.members.size(), 3u);
  EXPECT_EQ(root.members[0].key, "b");
  EXPECT_EQ(root.members[1].key, "a");
  EXPECT_EQ(root.members[2].key, "b");
  const JsonValue* b = FindMember(root, "b");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->kind, JsonKind::kArray);  // the first of the duplicates
  ASSERT_EQ(b->items.size(), 3u);
  EXPECT_EQ(b->items[0].kind, JsonKind::kScalar);
  // The number 1 leaves only its kind behind; a caller cannot get its digits from the tree.
  EXPECT_TRUE(b->items[0].text.empty());
  EXPECT_EQ(b->items[1].text, u"two");
  const JsonValue* c = FindMember(b->items[2], "c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, JsonKind::kArray);
  EXPECT_TRUE(c->items.empty());
}

TEST(ParseJsonDocument, DecodesStrings) {
  struct Case {
    const char* name;
    std::string literal;  // between the quotes
    std::u16string text;
  };
  const Case cases[] = {
      {"plain", "abc", u"abc"},
      {"empty", "", u""},
      {"escaped e acute", "\\u00e9", u"\u00E9"},
      {"upper-case hex", "\\u00C9", u"\u00C9"},
      {"three-byte unit", "\\u2026", u"\u2026"},
      {"surrogate pair stays unpaired", "\\ud83d\\ude00", u"\uFFFD\uFFFD"},
      {"new line becomes a blank", "a\\nb", u"a b"},
      {"carriage return and tab become blanks", "a\\r\\tb", u"a  b"},
      {"backspace vanishes", "a\\bb", u"ab"},
      {"form feed vanishes", "a\\fb", u"ab"},
      {"escaped quote", "a\\\"b", u"a\"b"},
      {"escaped backslash and slash", "\\\\\\/", u"\\/"},
      {"unknown escape keeps the byte", "\\q", u"q"},
      {"raw control byte kept", "a\tb\x01", u"a\tb\x01"},
      {"raw UTF-8", "caf\xC3\xA9", u"caf\u00E9"},
      {"ill-formed UTF-8", "a\xFF", u"a\uFFFD"},
      {"escaped zero", "a\\u0000b", std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeString(c.literal), c.text);
  }
}

TEST(ParseJsonDocument, NarrowsKeysAndMatchesEscapedKeys) {
  JsonValue root = MustParse(R"({"ti\u0074le": 1, "\u0141x": 2})");
  EXPECT_NE(FindMember(root, "title"), nullptr);
  ASSERT_EQ(root.members.size(), 2u);
  EXPECT_EQ(root.members[1].key, "Ax");  // U+0141 keeps its low byte 0x41
  // The comparison covers the full length: neither a prefix nor a key with an extra blank matches.
  EXPECT_EQ(FindMember(root, "titl"), nullptr);
  EXPECT_EQ(FindMember(root, "title "), nullptr);
  EXPECT_EQ(FindMember(root.members[0].value, "title"), nullptr);  // not an Object
}

// Builds exactly `levels` containers inside each other. An object needs a key before the next one,
// so every level but the innermost gets one: three levels of braces give {"k":{"k":{}}}.
std::string Nested(int levels, char open, char close) {
  std::string text;
  for (int i = 0; i < levels; ++i) {
    text += open;
    if (open == '{' && i + 1 < levels) text += "\"k\":";
  }
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

TEST(ParseJsonDocument, LimitsNestingToSixteenLevels) {
  for (char open : {'[', '{'}) {
    const char close = open == '[' ? ']' : '}';
    SCOPED_TRACE(open);
    JsonValue root;
    EXPECT_TRUE(ParseJsonDocument(Nested(16, open, close), &root));
    EXPECT_FALSE(ParseJsonDocument(Nested(17, open, close), &root));
  }
  // A scalar or a string counts as a level of its own.
  JsonValue root;
  // Fifteen arrays put the 1 on level 16, which is the last one allowed. With sixteen arrays it
  // would be on level 17 and fail, although sixteen empty arrays pass.
  EXPECT_TRUE(ParseJsonDocument(std::string(15, '[') + "1" + std::string(15, ']'), &root));
  EXPECT_FALSE(ParseJsonDocument(std::string(16, '[') + "1" + std::string(16, ']'), &root));
  EXPECT_FALSE(ParseJsonDocument(std::string(16, '[') + "\"s\"" + std::string(16, ']'), &root));
  // Depth is about nesting, not about how many values there are.
  std::string wide = "[";
  // Each sibling goes down to level 3 and back. A depth counter that was not lowered on leaving a
  // container would pass 16 after a few of them.
  for (int i = 0; i < 1000; ++i) wide += "[[]],";
  // The final 0 follows the last comma, which would otherwise be a trailing comma and make the
  // document invalid.
  wide += "0]";
  EXPECT_TRUE(ParseJsonDocument(wide, &root));
}

TEST(ParseJsonDocument, ReadsOnlyTheGivenRange) {
  const std::string buffer = "{\"a\":\"xyz\"} garbage";
  JsonValue root;
  // The first 11 bytes are exactly {"a":"xyz"}, so the text after them must not count as trailing
  // garbage.
  EXPECT_TRUE(ParseJsonDocument(std::string_view(buffer).substr(0, 11), &root));
  // Cut inside the string: the parser must not look past the range.
  EXPECT_FALSE(ParseJsonDocument(std::string_view(buffer).substr(0, 8), &root));
  EXPECT_FALSE(ParseJsonDocument(std::string_view(buffer).substr(0, 2), &root));
}

}  // namespace
}  // namespace miren
