/*
 * Checks the three flat scanners against small texts, including broken ones, because they promise
 * a definite result without validating the document. Each test is one table whose rows carry the
 * input and the expected output, and SCOPED_TRACE names the row in a failure. The two field tests
 * fill their outputs with wrong values before each call, so a scanner that reports success without
 * writing them is caught.
 */
#include "services/json_scanners.h"

#include <gtest/gtest.h>

#include <string>

namespace miren {
namespace {

TEST(FindStringField, ReadsShortQuotedValuesAndNull) {
  struct Case {
    const char* name;
    std::string text;
    bool found;
    std::string value;
    bool isNull;
  };
  // The two lengths lie on either side of kMaxStringFieldLength: 39 bytes are taken, while 40 make
  // the call fail instead of shortening the value.
  const std::string v39(39, 'x');
  const std::string v40(40, 'x');
  // In the backslash row the scan ends at the quote after the backslash, so a\"b gives a\. In the
  // last row the first "now" is an array element followed by a bracket, not a colon; the call
  // fails there and does not go on to the real member.
  const Case cases[] = {
      {"date", R"({"now":"2025-06-01T12:00:00.000Z","nextAt":null})", true,
       "2025-06-01T12:00:00.000Z", false},
      {"null", R"({"now":null})", true, "", true},
      {"null needs no delimiter after it", R"({"now": nullx)", true, "", true},
      {"blanks around the colon", "{\"now\" \t\r\n: \n\"a\"}", true, "a", false},
      {"empty string", R"({"now":""})", true, "", false},
      {"39 bytes", "{\"now\":\"" + v39 + "\"}", true, v39, false},
      {"40 bytes", "{\"now\":\"" + v40 + "\"}", false, "", false},
      {"backslash is an ordinary byte", R"({"now":"a\"b"})", true, "a\\", false},
      {"number", R"({"now":12})", false, "", false},
      {"true", R"({"now":true})", false, "", false},
      {"object", R"({"now":{"x":"y"}})", false, "", false},
      {"array", R"({"now":["x"]})", false, "", false},
      {"missing key", R"({"later":"x"})", false, "", false},
      {"key must be quoted whole", R"({"nowx":"x"})", false, "", false},
      {"bytes between key and colon", R"({"now" x:"a"})", false, "", false},
      {"nothing after the colon", R"({"now":  )", false, "", false},
      {"unterminated", R"({"now":"abc)", false, "", false},
      {"key at the very end", R"({"now")", false, "", false},
      {"first occurrence counts, even nested", R"({"inner":{"now":"first"},"now":"second"})", true,
       "first", false},
      {"first occurrence counts, even as an array element", R"({"a":["now"],"now":"y"})", false, "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string value = "stale";
    // Starts as the opposite of the expected flag, so both setting and clearing it have to be done
    // by the scanner.
    bool isNull = !c.isNull;
    ASSERT_EQ(FindStringField(c.text, "now", &value, &isNull), c.found);
    // On failure the outputs carry no promise, so the value and isNull columns of such rows are
    // not compared.
    if (!c.found) continue;
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(isNull, c.isNull);
  }
}

TEST(FindRawField, ReadsQuotedAndRawValues) {
  struct Case {
    const char* name;
    std::string text;
    std::string key;
    bool found;
    std::string value;
  };
  const Case cases[] = {
      {"number before brace", R"({"presence_count":42})", "presence_count", true, "42"},
      {"number with blank before comma", R"({"presence_count":42 ,"x":1})", "presence_count", true,
       "42 "},
      {"blanks after the colon are skipped", "{\"presence_count\": \n 42}", "presence_count", true,
       "42"},
      {"null", R"({"presence_count":null})", "presence_count", false, ""},
      {"null with a blank is not exactly null", R"({"presence_count":null })", "presence_count",
       true, "null "},
      {"escaped quote", R"({"name":"a\"b"})", "name", true, "a\"b"},
      {"escaped n is the letter", R"({"name":"a\nb"})", "name", true, "anb"},
      {"escaped slash", R"({"u":"https:\/\/x"})", "u", true, "https://x"},
      {"unicode escape stays letters", R"({"name":"\u00e9"})", "name", true, "u00e9"},
      {"empty string", R"({"name":""})", "name", true, ""},
      {"unterminated string runs to the end", R"({"name":"abc)", "name", true, "abc"},
      {"backslash at the end", "{\"name\":\"ab\\", "name", true, "ab"},
      {"raw value to the end", R"({"n":123)", "n", true, "123"},
      {"nested object is cut", R"({"game":{"name":"x","y":1}})", "game", true, R"({"name":"x")"},
      {"array is cut at the comma", R"({"a":[1,2]})", "a", true, "[1"},
      {"any bytes before the colon", R"({"name" junk :"v"})", "name", true, "v"},
      {"missing key", R"({"other":"v"})", "name", false, ""},
      {"no colon", R"({"name" "v"})", "name", false, ""},
      {"nothing after the colon", "{\"name\": ", "name", false, ""},
      {"first occurrence anywhere", R"({"guild":{"name":"Inner"},"name":"Outer"})", "name", true,
       "Inner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string value = "stale";
    ASSERT_EQ(FindRawField(c.text, c.key, &value), c.found);
    // A failed call may still have written to the value; for null it holds that word. Only
    // successful rows are compared.
    if (c.found) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(SplitObjectArray, SplitsObjectsInOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> objects;
  };
  // In the second row the escaped quote keeps the scan inside the string, so the brace after it
  // does not close the object. The last row shows that the search for the bracket runs past the
  // key's own value: members is 1, so the array of the next key is split. With no bracket anywhere
  // after the key the result is empty.
  const Case cases[] = {
      {"two members",
       R"({"members":[{"a":1},{"b":{"c":2}}],"x":{}})",
       {R"({"a":1})", R"({"b":{"c":2}})"}},
      {"braces inside strings",
       R"({"members":[{"n":"}{"},{"n":"a\"}"}]})",
       {R"({"n":"}{"})", R"({"n":"a\"}"})"}},
      {"only strings", R"({"members":["a","{b}"]})", {}},
      {"mixed elements", R"({"members":[1,{"a":[2]},null,"s",{}]})", {R"({"a":[2]})", "{}"}},
      {"empty array", R"({"members":[]})", {}},
      {"missing key", R"({"people":[{"a":1}]})", {}},
      {"no bracket after the key", R"({"members":{"a":1}})", {}},
      {"truncated keeps completed objects", R"({"members":[{"a":1},{"b":)", {R"({"a":1})"}},
      {"closing bracket at depth zero ends the scan",
       R"({"members":[{"a":1}],[{"b":2}])",
       {R"({"a":1})"}},
      {"bracket after a later key", R"({"members":1,"other":[{"z":0}]})", {R"({"z":0})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing whole vectors checks the number of objects, their order and their exact text at
    // once.
    EXPECT_EQ(SplitObjectArray(c.text, "members"), c.objects);
  }
}

}  // namespace
}  // namespace miren
