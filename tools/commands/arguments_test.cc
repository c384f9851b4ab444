/*
 * Checks the rules of the shared argument parsing by feeding it literal argument lists and
 * comparing positionals, option values and exact error texts. One rule table serves the option
 * tests, and each case parses into fresh objects, so nothing carries over from one to the next.
 * The integer parser has its own table of texts at and just past the limits of its type.
 */
#include "tools/commands/arguments.h"

#include <gtest/gtest.h>

namespace miren::tools {
namespace {

// Fields left out keep their defaults: "--version" and "-o" take a value and may come once.
// "--quiet" leaves inlineValue false, which is why "--quiet=yes" is refused below.
const std::vector<OptionRule> kRules = {
    {"--version"}, {"--prune", true, true}, {"--quiet", false}, {"-o"}};

TEST(ParseArgumentsTest, AcceptsEveryForm) {
  ParsedArguments parsed;
  std::string error;
  ASSERT_TRUE(ParseArguments({"dir", "--version", "7", "--prune=data/", "--prune", "x", "--quiet",
                              "-o", "out.txt", "--", "--not-an-option"},
                             kRules, &parsed, &error))
      << error;
  EXPECT_EQ(parsed.positionals, (std::vector<std::string>{"dir", "--not-an-option"}));
  EXPECT_EQ(parsed.Value("--version"), "7");
  EXPECT_EQ(parsed.Values("--prune"), (std::vector<std::string>{"data/", "x"}));
  EXPECT_TRUE(parsed.Has("--quiet"));
  EXPECT_EQ(parsed.Value("-o"), "out.txt");
  EXPECT_EQ(parsed.Value("--missing", "fallback"), "fallback");
  EXPECT_FALSE(parsed.help);
}

// A lone "-" has to stay a positional, since pack and unpack take it as OUT for standard output.
TEST(ParseArgumentsTest, HelpAndLoneDashAreRecognised) {
  ParsedArguments parsed;
  std::string error;
  ASSERT_TRUE(ParseArguments({"-", "-h"}, kRules, &parsed, &error));
  EXPECT_TRUE(parsed.help);
  EXPECT_EQ(parsed.positionals, (std::vector<std::string>{"-"}));
}

TEST(ParseArgumentsTest, RefusesBadOptions) {
  const struct {
    Arguments args;
    std::string error;
  } kCases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--version"}, "option --version needs a value"},
      {{"--version", "1", "--version=2"}, "option --version given twice"},
      {{"--quiet=yes"}, "option --quiet takes no value"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    ParsedArguments parsed;
    std::string error;
    EXPECT_FALSE(ParseArguments(c.args, kRules, &parsed, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ParseInt32Test, TakesOnlyWholeNumbersInRange) {
  const struct {
    const char* text;
    bool ok;
    std::int32_t value;
  } kCases[] = {
      {"0", true, 0},
      {"1042", true, 1042},
      {"-5", true, -5},
      {"+5", true, 5},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"", false, 0},
      {"12abc", false, 0},
      {" 1", false, 0},
      {"+-1", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::int32_t value = 0;
    EXPECT_EQ(ParseInt32(c.text, &value), c.ok);
    // What a refused text leaves in `value` is deliberately not compared.
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
}  // namespace miren::tools
