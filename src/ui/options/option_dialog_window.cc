#include "ui/options/option_dialog_window.h"

#include <cstdlib>
#include <memory>

#include "platform/canvas.h"
#include "platform/paths.h"
#include "ui/options/option_painter.h"

namespace miren {
namespace {

// Turns the window's events into the dialog's handlers and the dialog's
// requests into window calls.
class OptionDialogWindow : public platform::WindowHandler, public OptionDialogHost {
 public:
  OptionDialogWindow(platform::Window& owner, COptionDlg& dialog)
      : owner_(owner), dialog_(dialog) {}

  void Attach(platform::Window* window) { window_ = window; }
  bool ended() const { return ended_; }
  DialogResult result() const { return result_; }

  // WindowHandler.
  void OnPaint(platform::Bitmap& frame, const platform::Rect&) override {
    // The frame is the dialog's layout size times the window's scale.
    std::unique_ptr<platform::Canvas> canvas = platform::CreateBitmapCanvas(
        &frame, static_cast<float>(frame.width()) / kOptionDialogWidth);
    if (!canvas) return;
    PaintOptionDialog(*canvas, dialog_);
    canvas->Flush();
  }
  void OnButtonDown(platform::MouseButton button, platform::Point p) override {
    if (button == platform::MouseButton::kLeft) dialog_.OnLeftButtonDown(p.x, p.y);
  }
  void OnButtonUp(platform::MouseButton button, platform::Point p) override {
    if (button == platform::MouseButton::kLeft) dialog_.OnLeftButtonUp(p.x, p.y);
  }
  void OnMouseMove(platform::Point p) override { dialog_.OnMouseMove(p.x, p.y); }
  void OnMouseLeave() override { dialog_.OnMouseLeave(); }
  void OnWheel(platform::Point p, int notches) override {
    // One step a notch, as a wheel message of one notch each.
    for (int i = 0; i < std::abs(notches) && !ended_; ++i) {
      dialog_.OnMouseWheel(notches > 0 ? 120 : -120, p.x, p.y);
    }
  }
  void OnKey(platform::Key key) override {
    if (key == platform::Key::kEnter) dialog_.OnOK();
    if (key == platform::Key::kEscape) dialog_.OnCancel();
  }
  // Closing from the desktop is Escape.
  void OnCloseRequest() override { dialog_.OnCancel(); }
  bool IsDragArea(platform::Point p) override { return dialog_.IsMoveArea(p.x, p.y); }
  platform::CursorShape CursorAt(platform::Point p) override {
    return dialog_.WantsHandCursor(p.x, p.y) ? platform::CursorShape::kHand
                                             : platform::CursorShape::kArrow;
  }

  // OptionDialogHost.
  void Invalidate() override {
    if (window_) window_->InvalidateAll();
  }
  void CaptureMouse() override {
    if (window_) window_->CaptureMouse();
  }
  void ReleaseMouse() override {
    if (window_) window_->ReleaseMouse();
  }
  void TrackMouseLeave() override {
    if (window_) window_->TrackMouseLeave();
  }
  void EndDialog(DialogResult result) override {
    if (ended_) return;
    ended_ = true;
    result_ = result;
    if (window_) {
      window_->EndModal(result == DialogResult::kOk ? platform::kDialogResultOk
                                                    : platform::kDialogResultCancel);
    }
  }
  // Before the dialog's window exists (the load's warning) the box belongs
  // to the main window.
  void ShowMessage(const platform::MessageBoxRequest& request) override {
    if (window_) {
      window_->ShowMessageBox(request);
    } else {
      owner_.ShowMessageBox(request);
    }
  }

 private:
  platform::Window& owner_;
  COptionDlg& dialog_;
  platform::Window* window_ = nullptr;
  bool ended_ = false;
  DialogResult result_ = DialogResult::kCancel;
};

}  // namespace

DialogResult RunOptionsDialog(platform::Window& owner, platform::Argb accent,
                              const std::string& baseFolder, const OptionDialogSources& sources) {
  std::unique_ptr<platform::DisplayModeSource> systemModes;
  const platform::DisplayModeSource* modes = sources.displayModes;
  if (!modes) {
    systemModes = platform::CreateSystemDisplayModes();
    modes = systemModes.get();
  }
  COptionDlg dialog(accent, baseFolder, *modes, sources.documentsFolder);
  OptionDialogWindow binding(owner, dialog);
  dialog.SetHost(&binding);
  if (!dialog.OnInitDialog()) return DialogResult::kCancel;

  platform::WindowOptions options;
  options.width = kOptionDialogWidth;
  options.height = kOptionDialogHeight;
  options.caption = "Options";
  options.owner = &owner;
  options.cornerEllipse = kOptionDialogCornerEllipse;
  std::string error;
  std::unique_ptr<platform::Window> window = platform::OpenWindow(binding, options, &error);
  if (!window) {
    owner.ShowMessageBox({"Cannot open the options window: " + error, "Options",
                          platform::MessageBoxButtons::kOk, platform::MessageBoxIcon::kError});
    return DialogResult::kCancel;
  }
  binding.Attach(window.get());
  window->RunModal();
  dialog.SetHost(nullptr);
  return binding.result();
}

DialogResult RunOptionsDialog(platform::Window& owner, platform::Argb accent) {
  const std::string executable = platform::ExecutablePath();
  const size_t separator = executable.rfind(platform::kNativeSeparator);
  const std::string baseFolder =
      separator == std::string::npos ? std::string() : executable.substr(0, separator + 1);
  return RunOptionsDialog(owner, accent, baseFolder);
}

}  // namespace miren
