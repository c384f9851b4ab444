// Arguments handed to programs the launcher starts on Windows: the C
// runtime of the child must split the command line back into exactly them.
#include <gtest/gtest.h>

#include "platform/win32/command_line.h"

namespace miren::platform {
namespace {

TEST(QuoteArgumentTest, QuotesWhatTheRuntimeWouldSplitOrUnescape) {
  const struct {
    std::wstring argument;
    std::wstring quoted;
  } cases[] = {
      {L"plain", L"plain"},
      {L"", L"\"\""},
      {L"two words", L"\"two words\""},
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"C:\\Game Folder\\", L"\"C:\\Game Folder\\\\\""},      // a last '\' would escape the quote
      {L"C:\\Game\\Launcher.exe", L"C:\\Game\\Launcher.exe"},  // no quote: '\' stays literal
      {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteArgument(c.argument), c.quoted);
  }
}

}  // namespace
}  // namespace miren::platform
