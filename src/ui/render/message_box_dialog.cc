#include "ui/render/message_box_dialog.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "ui/render/toolkit.h"

namespace miren {

using platform::Brush;
using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using platform::MessageBoxIcon;
using platform::PointF;
using platform::RectF;

namespace {

constexpr float kPadding = 24;
constexpr float kTextTop = 64;
constexpr float kIconSize = 36;
constexpr float kButtonWidth = 100;
constexpr float kButtonHeight = 36;
constexpr float kButtonGap = 12;
// A text longer than this many lines ends in an ellipsis: the box stays on
// the screen.
constexpr std::size_t kMostLines = 14;

struct Choice {
  MessageBoxAnswer answer;
  const char* label;
};

std::vector<Choice> Choices(MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::kOkCancel:
      return {{MessageBoxAnswer::kOk, "OK"}, {MessageBoxAnswer::kCancel, "Cancel"}};
    case MessageBoxButtons::kYesNo:
      return {{MessageBoxAnswer::kYes, "Yes"}, {MessageBoxAnswer::kNo, "No"}};
    case MessageBoxButtons::kOk:
      break;
  }
  return {{MessageBoxAnswer::kOk, "OK"}};
}

platform::Font TextFont() {
  return platform::Font{std::string(kTextFamily), kMessageBoxTextSize, FontStyle::kRegular};
}

// The icon's colour and the sign drawn in it.
Argb IconColor(MessageBoxIcon icon, Argb accent) {
  switch (icon) {
    case MessageBoxIcon::kError:
      return Palette::Red;
    case MessageBoxIcon::kWarning:
      return Palette::Amber;
    default:
      return accent;
  }
}

const char* IconSign(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::kError:
      return "\u00D7";
    case MessageBoxIcon::kWarning:
      return "!";
    case MessageBoxIcon::kQuestion:
      return "?";
    case MessageBoxIcon::kInformation:
      return "i";
    case MessageBoxIcon::kNone:
      break;
  }
  return "";
}

}  // namespace

std::vector<std::string> WrapText(platform::Canvas& measure, std::string_view text,
                                  const platform::Font& font, float width) {
  std::vector<std::string> lines;
  std::size_t paragraphStart = 0;
  while (paragraphStart <= text.size()) {
    const std::size_t paragraphEnd = std::min(text.find('\n', paragraphStart), text.size());
    std::string_view paragraph = text.substr(paragraphStart, paragraphEnd - paragraphStart);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    std::string line;
    std::size_t begin = 0;
    while (begin <= paragraph.size()) {
      const std::size_t end = std::min(paragraph.find(' ', begin), paragraph.size());
      const std::string word(paragraph.substr(begin, end - begin));
      begin = end + 1;
      if (word.empty()) continue;
      const std::string longer = line.empty() ? word : line + " " + word;
      if (!line.empty() && measure.MeasureTextWidth(longer, font) > width) {
        lines.push_back(std::move(line));
        line = word;
      } else {
        line = longer;
      }
    }
    lines.push_back(std::move(line));
    paragraphStart = paragraphEnd + 1;
  }
  return lines;
}

MessageBoxLayout LayOutMessageBox(const platform::MessageBoxRequest& request,
                                  platform::Canvas& measure) {
  MessageBoxLayout layout;
  layout.width = kMessageBoxWidth;
  const bool hasIcon = request.icon != MessageBoxIcon::kNone;
  const float textX = hasIcon ? kPadding + kIconSize + 16 : kPadding;
  const float textWidth = static_cast<float>(layout.width) - textX - kPadding;
  if (hasIcon) layout.icon = RectF{kPadding, kTextTop, kIconSize, kIconSize};
  layout.lines = WrapText(measure, request.text, TextFont(), textWidth);
  if (layout.lines.size() > kMostLines) {
    layout.lines.resize(kMostLines);
    layout.lines.back() += " ...";
  }
  const float textHeight = std::max(static_cast<float>(layout.lines.size()) * kMessageBoxLineHeight,
                                    hasIcon ? kIconSize : kMessageBoxLineHeight);
  layout.text = RectF{textX, kTextTop, textWidth, textHeight};
  const float buttonsTop = kTextTop + textHeight + kPadding;
  const std::size_t count = Choices(request.buttons).size();
  for (std::size_t i = 0; i < count; ++i) {
    const float fromRight = static_cast<float>(count - i);
    const float x = static_cast<float>(layout.width) - kPadding - fromRight * kButtonWidth -
                    (fromRight - 1) * kButtonGap;
    layout.buttons.push_back(RectF{x, buttonsTop, kButtonWidth, kButtonHeight});
  }
  layout.height = static_cast<int>(buttonsTop + kButtonHeight + 20);
  return layout;
}

MessageBoxDialog::MessageBoxDialog(platform::MessageBoxRequest request, Argb accent,
                                   MessageBoxLayout layout)
    : request_(std::move(request)),
      accent_(accent),
      layout_(std::move(layout)),
      answer_(platform::DefaultAnswer(request_.buttons)) {
  for (const Choice& choice : Choices(request_.buttons)) {
    answers_.push_back(choice.answer);
    labels_.emplace_back(choice.label);
  }
}

void MessageBoxDialog::Paint(platform::Canvas& c) const {
  SetHighQuality(c);
  const auto w = static_cast<float>(layout_.width);
  const auto h = static_cast<float>(layout_.height);
  c.FillRectangle(Brush::Solid(Palette::Background), RectF{0, 0, w, h});
  c.FillRectangle(
      Brush::LinearGradient(PointF{0, 0}, PointF{0, 120}, platform::WithAlpha(accent_, 0x2D),
                            platform::WithAlpha(accent_, 0)),
      RectF{0, 0, w, 120});
  c.DrawRectangle(platform::Pen{platform::WithAlpha(accent_, 0x78), 1}, RectF{0, 0, w - 1, h - 1});
  DrawTextBox(c, request_.caption, RectF{kPadding, 0, w - 2 * kPadding, kMessageBoxCaptionHeight},
              14, FontStyle::kBold, Palette::TextPrimary, TextAlign::kNear, TextAlign::kCenter);
  c.FillRectangle(Brush::Solid(0x1AFFFFFF),
                  RectF{kPadding, kMessageBoxCaptionHeight, w - 2 * kPadding, 1});

  if (layout_.icon.width > 0) {
    const Argb color = IconColor(request_.icon, accent_);
    c.FillEllipse(Brush::Solid(platform::WithAlpha(color, 0x30)), layout_.icon);
    c.DrawEllipse(platform::Pen{color, 1.5f}, layout_.icon);
    const float signSize = request_.icon == MessageBoxIcon::kError ? 24 : 18;
    DrawTextBox(c, IconSign(request_.icon), layout_.icon, signSize, FontStyle::kBold, color,
                TextAlign::kCenter, TextAlign::kCenter);
  }
  for (std::size_t i = 0; i < layout_.lines.size(); ++i) {
    const RectF line{layout_.text.x, layout_.text.y + kMessageBoxLineHeight * static_cast<float>(i),
                     layout_.text.width, kMessageBoxLineHeight};
    DrawTextBox(c, layout_.lines[i], line, kMessageBoxTextSize, FontStyle::kRegular,
                Palette::TextPrimary, TextAlign::kNear, TextAlign::kCenter);
  }

  for (std::size_t i = 0; i < layout_.buttons.size(); ++i) {
    const RectF& r = layout_.buttons[i];
    const bool hovered = hovered_ == static_cast<int>(i);
    const bool pressed = pressed_ == static_cast<int>(i) && hovered;
    const bool primary = i == 0;
    if (primary) {
      DrawPrimaryButton(c, r, accent_, true, hovered, pressed, 10);
    } else {
      DrawSecondaryButton(c, r, accent_, true, hovered, pressed, 8);
    }
    if (focused_ == static_cast<int>(i)) {
      Path ring;
      RoundedRectPath(ring, RectF{r.x - 3, r.y - 3, r.width + 6, r.height + 6}, 12);
      c.DrawPath(platform::Pen{0xB4FFFFFF, 1.5f}, ring);
    }
    const float dy = pressed ? 1.0f : 0.0f;
    DrawTextBox(c, labels_[i], RectF{r.x, r.y + dy, r.width, r.height}, 15,
                primary ? FontStyle::kBold : FontStyle::kRegular, Palette::TextPrimary,
                TextAlign::kCenter, TextAlign::kCenter);
  }
  c.Flush();
}

void MessageBoxDialog::OnPaint(platform::Bitmap& frame, const platform::Rect&) {
  std::unique_ptr<platform::Canvas> canvas = platform::CreateBitmapCanvas(&frame);
  if (canvas) Paint(*canvas);
}

int MessageBoxDialog::ButtonAt(platform::Point point) const {
  for (std::size_t i = 0; i < layout_.buttons.size(); ++i) {
    const RectF& r = layout_.buttons[i];
    const auto x = static_cast<float>(point.x);
    const auto y = static_cast<float>(point.y);
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void MessageBoxDialog::OnButtonDown(platform::MouseButton button, platform::Point point) {
  if (button != platform::MouseButton::kLeft) return;
  pressed_ = ButtonAt(point);
  if (pressed_ < 0) return;
  focused_ = pressed_;
  if (window_) window_->CaptureMouse();
  Repaint();
}

void MessageBoxDialog::OnButtonUp(platform::MouseButton button, platform::Point point) {
  if (button != platform::MouseButton::kLeft || pressed_ < 0) return;
  const int pressed = std::exchange(pressed_, -1);
  if (window_) window_->ReleaseMouse();
  Repaint();
  // As with any button: only a release over the pressed one presses it.
  if (ButtonAt(point) == pressed) End(answers_[static_cast<std::size_t>(pressed)]);
}

void MessageBoxDialog::OnMouseMove(platform::Point point) {
  if (!trackingLeave_ && window_) {
    window_->TrackMouseLeave();
    trackingLeave_ = true;
  }
  const int hit = ButtonAt(point);
  if (hit == hovered_) return;
  hovered_ = hit;
  Repaint();
}

void MessageBoxDialog::OnMouseLeave() {
  trackingLeave_ = false;
  if (hovered_ < 0) return;
  hovered_ = -1;
  Repaint();
}

void MessageBoxDialog::OnKey(platform::Key key) {
  const int count = static_cast<int>(answers_.size());
  switch (key) {
    case platform::Key::kEnter:
    case platform::Key::kSpace:
      return End(answers_[static_cast<std::size_t>(focused_)]);
    case platform::Key::kEscape:
      return End(platform::DefaultAnswer(request_.buttons));
    case platform::Key::kTab:
    case platform::Key::kRight:
      focused_ = (focused_ + 1) % count;
      return Repaint();
    case platform::Key::kBackTab:
    case platform::Key::kLeft:
      focused_ = (focused_ + count - 1) % count;
      return Repaint();
  }
}

// Alt+F4 and the desktop's close give the cancel choice, as Escape does.
void MessageBoxDialog::OnCloseRequest() { End(platform::DefaultAnswer(request_.buttons)); }

bool MessageBoxDialog::IsDragArea(platform::Point point) {
  return point.y < kMessageBoxCaptionHeight;
}

platform::CursorShape MessageBoxDialog::CursorAt(platform::Point point) {
  return ButtonAt(point) >= 0 ? platform::CursorShape::kHand : platform::CursorShape::kArrow;
}

void MessageBoxDialog::End(MessageBoxAnswer answer) {
  if (ended_) return;
  ended_ = true;
  answer_ = answer;
  if (window_) window_->EndModal(platform::kDialogResultOk);
}

void MessageBoxDialog::Repaint() {
  if (window_) window_->InvalidateAll();
}

MessageBoxAnswer ShowThemedMessageBox(const platform::MessageBoxRequest& request, Argb accent) {
  platform::Bitmap scratch(4, 4, platform::PixelFormat::kArgb);
  std::unique_ptr<platform::Canvas> measure = platform::CreateBitmapCanvas(&scratch);
  if (!measure) return platform::ShowSystemMessageBox(request);
  MessageBoxDialog dialog(request, accent, LayOutMessageBox(request, *measure));
  platform::WindowOptions options;
  options.width = dialog.layout().width;
  options.height = dialog.layout().height;
  options.caption = request.caption;
  options.cornerEllipse = 12;
  // The box only stays above its owner and holds back its input while it is
  // up; it changes nothing of the owner itself.
  options.owner = const_cast<platform::Window*>(request.owner);
  std::string error;
  std::unique_ptr<platform::Window> window = platform::OpenWindow(dialog, options, &error);
  if (!window) return platform::ShowSystemMessageBox(request);
  dialog.Attach(window.get());
  window->RunModal();
  return dialog.answer();
}

ScopedThemedMessageBoxes::ScopedThemedMessageBoxes(std::function<Argb()> accent)
    : previous_(platform::SetMessageBoxPresenter(
          [accent = std::move(accent),
           thread = std::this_thread::get_id()](const platform::MessageBoxRequest& request) {
            // Windows belong to the thread that runs them.
            if (std::this_thread::get_id() != thread) {
              return platform::ShowSystemMessageBox(request);
            }
            return ShowThemedMessageBox(request, accent());
          })) {}

ScopedThemedMessageBoxes::~ScopedThemedMessageBoxes() {
  platform::SetMessageBoxPresenter(std::move(previous_));
}

}  // namespace miren
