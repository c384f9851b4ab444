#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <vector>

namespace miren::platform {
namespace {

TEST(MessageBoxTest, InstalledHandlerAnswersInsteadOfTheSystemBox) {
  std::vector<MessageBoxRequest> seen;
  ScopedMessageBoxHandler scoped([&](const MessageBoxRequest& request) {
    seen.push_back(request);
    return MessageBoxAnswer::kYes;
  });
  const MessageBoxAnswer answer = ShowMessageBox(
      {"Close now?", "Caption", MessageBoxButtons::kYesNo, MessageBoxIcon::kQuestion});
  EXPECT_EQ(answer, MessageBoxAnswer::kYes);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "Close now?");
  EXPECT_EQ(seen[0].caption, "Caption");
  EXPECT_EQ(seen[0].buttons, MessageBoxButtons::kYesNo);
  EXPECT_EQ(seen[0].icon, MessageBoxIcon::kQuestion);
}

TEST(MessageBoxTest, ScopedHandlerPutsThePreviousOneBack) {
  int outerCalls = 0;
  int innerCalls = 0;
  ScopedMessageBoxHandler outer([&](const MessageBoxRequest&) {
    ++outerCalls;
    return MessageBoxAnswer::kOk;
  });
  {
    ScopedMessageBoxHandler inner([&](const MessageBoxRequest&) {
      ++innerCalls;
      return MessageBoxAnswer::kCancel;
    });
    EXPECT_EQ(ShowMessageBox({"a", "b", MessageBoxButtons::kOkCancel, MessageBoxIcon::kNone}),
              MessageBoxAnswer::kCancel);
  }
  ShowMessageBox({"a", "b", MessageBoxButtons::kOk, MessageBoxIcon::kNone});
  EXPECT_EQ(innerCalls, 1);
  EXPECT_EQ(outerCalls, 1);
}

TEST(MessageBoxTest, TheDefaultAnswerIsTheCancelChoice) {
  struct Case {
    MessageBoxButtons buttons;
    MessageBoxAnswer answer;
  };
  const Case cases[] = {
      {MessageBoxButtons::kOk, MessageBoxAnswer::kOk},
      {MessageBoxButtons::kOkCancel, MessageBoxAnswer::kCancel},
      {MessageBoxButtons::kYesNo, MessageBoxAnswer::kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.buttons));
    EXPECT_EQ(DefaultAnswer(c.buttons), c.answer);
  }
}

}  // namespace
}  // namespace miren::platform
