// A stand-in main window for the options dialog's end-to-end tests: opens a
// plain 1100 x 700 owner window, runs the options dialog over it for the game
// folder given as the only argument, prints how it ended and exits.
// Message boxes are answered at once and printed as "box: <text>".
#include <cstdio>
#include <memory>
#include <string>

#include "platform/canvas.h"
#include "platform/graphics_session.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/options/option_dialog_window.h"
#include "ui/render/toolkit.h"

namespace {

using namespace miren;

constexpr int kStartTimer = 1;

class Owner : public platform::WindowHandler {
 public:
  explicit Owner(std::string gameFolder) : gameFolder_(std::move(gameFolder)) {}
  void Attach(platform::Window* window) { window_ = window; }

  void OnPaint(platform::Bitmap& frame, const platform::Rect&) override {
    std::unique_ptr<platform::Canvas> canvas = platform::CreateBitmapCanvas(&frame);
    if (!canvas) return;
    canvas->FillRectangle(platform::Brush::Solid(0xFF20304A), RectF{0, 0, 1100, 700});
    canvas->Flush();
  }
  // Opens the dialog from inside the owner's loop, as its options button does.
  void OnTimer(int id) override {
    window_->StopTimer(id);
    const DialogResult result = RunOptionsDialog(*window_, kDefaultAccent, gameFolder_);
    std::printf("dialog result: %s\n", result == DialogResult::kOk ? "ok" : "cancel");
    std::fflush(stdout);
    window_->EndModal(platform::kDialogResultOk);
  }

 private:
  std::string gameFolder_;
  platform::Window* window_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: options_dialog_host GAME_FOLDER/\n");
    return 2;
  }
  const platform::GraphicsSession graphics;
  platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& request) {
    std::printf("box: %s\n", request.text.c_str());
    std::fflush(stdout);
    return platform::DefaultAnswer(request.buttons);
  });
  Owner owner(argv[1]);
  platform::WindowOptions options;
  options.width = 1100;
  options.height = 700;
  options.caption = "Owner";
  options.cornerEllipse = 16;
  std::string error;
  std::unique_ptr<platform::Window> window = platform::OpenWindow(owner, options, &error);
  if (!window) {
    std::fprintf(stderr, "cannot open the owner window: %s\n", error.c_str());
    return 1;
  }
  owner.Attach(window.get());
  window->StartTimer(kStartTimer, 200);
  window->RunModal();
  return 0;
}
