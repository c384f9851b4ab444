#include "ui/render/message_box_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/files.h"
#include "tests/support/fake_window.h"
#include "ui/render/pixel_checks.h"
#include "ui/render/toolkit.h"

namespace miren {
namespace {

using platform::Key;
using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using platform::MessageBoxIcon;
using platform::MessageBoxRequest;

constexpr char kQuestion[] = "An update is running. Close the launcher anyway?";
constexpr char kLongError[] =
    "Cannot start GameClient.exe: Permission denied (error 13). The game folder may be on a "
    "drive that does not allow programs to run; move it to another drive or ask support.";

MessageBoxRequest Request(MessageBoxButtons buttons,
                          MessageBoxIcon icon = MessageBoxIcon::kQuestion,
                          std::string text = kQuestion) {
  MessageBoxRequest request;
  request.text = std::move(text);
  request.caption = "Miren Online";
  request.buttons = buttons;
  request.icon = icon;
  return request;
}

class MessageBoxDialogTest : public ::testing::Test {
 protected:
  std::unique_ptr<MessageBoxDialog> Make(const MessageBoxRequest& request) {
    auto dialog = std::make_unique<MessageBoxDialog>(request, kDefaultAccent,
                                                     LayOutMessageBox(request, *measure_));
    platform::WindowOptions options;
    options.width = dialog->layout().width;
    options.height = dialog->layout().height;
    window_ = std::make_unique<testing::FakeWindow>(*dialog, options);
    dialog->Attach(window_.get());
    return dialog;
  }

  platform::Bitmap scratch_{4, 4, platform::PixelFormat::kArgb};
  std::unique_ptr<platform::Canvas> measure_ = platform::CreateBitmapCanvas(&scratch_);
  std::unique_ptr<testing::FakeWindow> window_;
};

TEST_F(MessageBoxDialogTest, KeysAnswerAsASystemBoxDoes) {
  struct Case {
    const char* name;
    MessageBoxButtons buttons;
    std::vector<Key> keys;
    MessageBoxAnswer answer;
  };
  const Case cases[] = {
      {"Enter presses the first", MessageBoxButtons::kYesNo, {Key::kEnter}, MessageBoxAnswer::kYes},
      {"Tab then Enter",
       MessageBoxButtons::kYesNo,
       {Key::kTab, Key::kEnter},
       MessageBoxAnswer::kNo},
      {"Tab wraps",
       MessageBoxButtons::kYesNo,
       {Key::kTab, Key::kTab, Key::kSpace},
       MessageBoxAnswer::kYes},
      {"Shift+Tab wraps back",
       MessageBoxButtons::kOkCancel,
       {Key::kBackTab, Key::kEnter},
       MessageBoxAnswer::kCancel},
      {"arrows",
       MessageBoxButtons::kOkCancel,
       {Key::kRight, Key::kLeft, Key::kEnter},
       MessageBoxAnswer::kOk},
      {"Escape cancels", MessageBoxButtons::kYesNo, {Key::kEscape}, MessageBoxAnswer::kNo},
      {"Escape on OK only", MessageBoxButtons::kOk, {Key::kEscape}, MessageBoxAnswer::kOk},
      {"Escape after moving",
       MessageBoxButtons::kOkCancel,
       {Key::kTab, Key::kEscape},
       MessageBoxAnswer::kCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Make(Request(c.buttons));
    for (Key key : c.keys) {
      EXPECT_FALSE(window_->ended);
      dialog->OnKey(key);
    }
    EXPECT_TRUE(window_->ended);
    EXPECT_EQ(dialog->answer(), c.answer);
  }
}

TEST_F(MessageBoxDialogTest, AltF4AndTheDesktopsCloseGiveTheCancelChoice) {
  auto dialog = Make(Request(MessageBoxButtons::kYesNo));
  dialog->OnKey(Key::kTab);
  dialog->OnCloseRequest();
  EXPECT_TRUE(window_->ended);
  EXPECT_EQ(dialog->answer(), MessageBoxAnswer::kNo);
}

TEST_F(MessageBoxDialogTest, AButtonIsPressedOnlyByAReleaseOverIt) {
  auto dialog = Make(Request(MessageBoxButtons::kYesNo));
  const platform::RectF no = dialog->layout().buttons[1];
  const platform::Point inside{static_cast<int>(no.x + 10), static_cast<int>(no.y + 10)};
  dialog->OnButtonDown(platform::MouseButton::kLeft, inside);
  EXPECT_EQ(dialog->focused(), 1);
  dialog->OnButtonUp(platform::MouseButton::kLeft, {5, 5});
  EXPECT_FALSE(window_->ended);
  dialog->OnButtonDown(platform::MouseButton::kLeft, inside);
  dialog->OnButtonUp(platform::MouseButton::kLeft, inside);
  EXPECT_TRUE(window_->ended);
  EXPECT_EQ(dialog->answer(), MessageBoxAnswer::kNo);
  EXPECT_TRUE(dialog->IsDragArea({200, 20}));
  EXPECT_FALSE(dialog->IsDragArea(inside));
}

TEST_F(MessageBoxDialogTest, TheBoxGrowsWithItsTextAndKeepsEveryLineInside) {
  const MessageBoxLayout shortBox = LayOutMessageBox(Request(MessageBoxButtons::kOk), *measure_);
  const MessageBoxLayout longBox = LayOutMessageBox(
      Request(MessageBoxButtons::kOk, MessageBoxIcon::kError, kLongError), *measure_);
  EXPECT_GT(longBox.lines.size(), shortBox.lines.size());
  EXPECT_GT(longBox.height, shortBox.height);
  const platform::Font font{std::string(kTextFamily), kMessageBoxTextSize, FontStyle::kRegular};
  std::string joined;
  for (const std::string& line : longBox.lines) {
    EXPECT_LE(measure_->MeasureTextWidth(line, font), longBox.text.width) << line;
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, kLongError);  // nothing lost to the wrap
  const platform::RectF& button = longBox.buttons.back();
  EXPECT_GE(button.y, longBox.text.y + longBox.text.height);
  EXPECT_LE(button.x + button.width, static_cast<float>(longBox.width) - 20);
  EXPECT_LE(button.y + button.height, static_cast<float>(longBox.height) - 16);
  // Line feeds in the text start new lines.
  EXPECT_EQ(WrapText(*measure_, "one\ntwo", font, 300), (std::vector<std::string>{"one", "two"}));
}

TEST_F(MessageBoxDialogTest, PicturesInTheLaunchersTheme) {
  const std::string folder = std::string(MIREN_SOURCE_DIR) + "/build/test-artifacts";
  ASSERT_TRUE(platform::CreateFolder(std::string(MIREN_SOURCE_DIR) + "/build"));
  ASSERT_TRUE(platform::CreateFolder(folder));
  struct Case {
    const char* name;
    MessageBoxRequest request;
    Argb iconColor;
  };
  const Case cases[] = {
      {"question", Request(MessageBoxButtons::kYesNo), kDefaultAccent},
      {"error", Request(MessageBoxButtons::kOk, MessageBoxIcon::kError, kLongError), Palette::Red},
      {"warning",
       Request(MessageBoxButtons::kOk, MessageBoxIcon::kWarning,
               "option.ini not found. Run the game once to create it."),
       Palette::Amber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Make(c.request);
    const MessageBoxLayout& layout = dialog->layout();
    platform::Bitmap frame(layout.width, layout.height, platform::PixelFormat::kPremultipliedArgb);
    dialog->OnPaint(frame, {0, 0, layout.width, layout.height});
    // The icon's ring is in the icon's colour; the ground is the theme's.
    const int ringX = static_cast<int>(layout.icon.x + layout.icon.width / 2);
    const int ringY = static_cast<int>(layout.icon.y + 0.5f);
    EXPECT_TRUE(testing::Near(frame.GetPixel(ringX, ringY), c.iconColor, 60));
    EXPECT_TRUE(testing::Near(frame.GetPixel(8, layout.height - 8), Palette::Background, 6));
    EXPECT_TRUE(SavePng(frame.ConvertedTo(platform::PixelFormat::kArgb),
                        folder + "/message-box-" + c.name + ".png"));
  }
}

}  // namespace
}  // namespace miren
