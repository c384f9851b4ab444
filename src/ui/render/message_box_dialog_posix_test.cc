// The themed box as a player meets it: a real window over a real owner on a
// private X display, answered from the keyboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/window.h"
#include "tests/support/environment.h"
#include "tests/support/x_display.h"
#include "ui/render/message_box_dialog.h"
#include "ui/render/toolkit.h"

namespace miren {
namespace {

using platform::MessageBoxAnswer;

struct OwnerHandler : platform::WindowHandler {
  std::function<void()> onFirstTimer;
  int presses = 0;
  void OnPaint(platform::Bitmap& frame, const platform::Rect& area) override {
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) frame.row(y)[x] = 0xFF203040;
    }
  }
  void OnButtonDown(platform::MouseButton, platform::Point) override { ++presses; }
  void OnTimer(int) override {
    if (onFirstTimer) std::exchange(onFirstTimer, nullptr)();
  }
};

TEST(ThemedMessageBoxTest, ARealBoxOverItsOwnerAnswersTheKeyboard) {
  testing::XDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(false, &error)) << error;
  testing::ScopedEnvironmentVariable environment("DISPLAY", display.name().c_str());
  const ScopedThemedMessageBoxes themed([] { return kDefaultAccent; });

  struct Case {
    const char* keys;
    MessageBoxAnswer answer;
  } cases[] = {{"Tab Return", MessageBoxAnswer::kNo},
               {"Return", MessageBoxAnswer::kYes},
               {"Escape", MessageBoxAnswer::kNo},
               {"alt+F4", MessageBoxAnswer::kNo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    OwnerHandler handler;
    platform::WindowOptions options;
    options.width = 600;
    options.height = 400;
    options.caption = "owner";
    std::unique_ptr<platform::Window> owner = platform::OpenWindow(handler, options, &error);
    ASSERT_NE(owner, nullptr) << error;
    MessageBoxAnswer answer = MessageBoxAnswer::kOk;
    std::string boxId;
    handler.onFirstTimer = [&] {
      owner->StopTimer(1);
      std::thread driver([&] {
        boxId = display.WaitForWindow("Close it?");
        if (boxId.empty()) return;
        display.XdoTool({"windowfocus", "--sync", boxId});
        if (std::string(c.keys) == "Return") {
          // The box over its owner, for people to look at.
          platform::CreateFolder(std::string(MIREN_SOURCE_DIR) + "/build/test-artifacts");
          display.Screenshot(std::string(MIREN_SOURCE_DIR) +
                             "/build/test-artifacts/message-box-on-screen.png");
        }
        std::vector<std::string> keys = {"key"};
        for (std::string rest = c.keys; !rest.empty();) {
          const size_t space = rest.find(' ');
          keys.push_back(rest.substr(0, space));
          rest = space == std::string::npos ? "" : rest.substr(space + 1);
        }
        display.XdoTool(keys);
      });
      platform::MessageBoxRequest request;
      request.text = "An update is running. Close the launcher anyway?";
      request.caption = "Close it?";
      request.buttons = platform::MessageBoxButtons::kYesNo;
      request.icon = platform::MessageBoxIcon::kQuestion;
      answer = owner->ShowMessageBox(request);
      driver.join();
      owner->EndModal(1);
    };
    owner->StartTimer(1, 100);
    owner->RunModal();
    ASSERT_FALSE(boxId.empty()) << "the box never appeared";
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(handler.presses, 0);
  }
}

}  // namespace
}  // namespace miren
