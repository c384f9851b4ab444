#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/image_codec.h"
#include "tests/support/process.h"
#include "tests/support/x_display.h"

namespace miren::testing {
namespace {

std::vector<std::string> OnDisplay(const std::string& display, std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"/usr/bin/env", "DISPLAY=" + display});
  return argv;
}

}  // namespace

XDisplay::~XDisplay() {
  windowManager_.reset();
  server_.reset();
}

bool XDisplay::Start(bool withWindowManager, std::string* error) {
  // -displayfd: the server takes the first free number itself and reports it
  // once it accepts clients, so parallel tests never collide.
  server_ = std::make_unique<BackgroundProcess>(
      std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24",
                               "-nolisten", "tcp", "-noreset"});
  // Servers started at the same moment may race for a number: the loser
  // complains on standard error and tries the next one.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (server_->started() && std::chrono::steady_clock::now() < deadline) {
    const std::string& output = server_->output();
    std::istringstream lines(output.substr(0, output.rfind('\n') + 1));
    std::string line;
    while (name_.empty() && std::getline(lines, line)) {
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
        name_ = ":" + line;
      }
    }
    if (!name_.empty()) break;
    server_->WaitForOutput("\x01", 1);  // reads on for a second
  }
  if (name_.empty()) {
    *error = "Xvfb did not report its display: " + server_->output();
    return false;
  }
  if (withWindowManager) {
    windowManager_ = std::make_unique<BackgroundProcess>(
        OnDisplay(name_, {"openbox", "--sm-disable", "--startup", "echo openbox-ready"}));
    if (!windowManager_->started() || !windowManager_->WaitForOutput("openbox-ready", 30)) {
      *error = "openbox did not start: " + windowManager_->output();
      return false;
    }
  }
  return true;
}

bool XDisplay::XdoTool(const std::vector<std::string>& arguments, std::string* output) const {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const ProcessResult result = RunProcess(OnDisplay(name_, argv), "", 30);
  if (output != nullptr) *output = result.output;
  return result.exitCode == 0;
}

std::string XDisplay::WaitForWindow(const std::string& title, int timeoutSeconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string output;
    if (XdoTool({"search", "--onlyvisible", "--name", title}, &output)) {
      const std::string id = output.substr(0, output.find('\n'));
      if (!id.empty()) return id;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

bool XDisplay::WindowGeometry(const std::string& windowId, platform::Rect* bounds) const {
  std::string output;
  if (!XdoTool({"getwindowgeometry", "--shell", windowId}, &output)) return false;
  int x = 0, y = 0, width = 0, height = 0;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") x = value;
    if (key == "Y") y = value;
    if (key == "WIDTH") width = value;
    if (key == "HEIGHT") height = value;
  }
  *bounds = {x, y, x + width, y + height};
  return width > 0 && height > 0;
}

bool XDisplay::ClickAt(platform::Point screenPoint) const {
  return XdoTool({"mousemove", "--sync", std::to_string(screenPoint.x),
                  std::to_string(screenPoint.y)}) &&
         XdoTool({"click", "1"});
}

platform::Bitmap XDisplay::Screenshot(const std::string& pngPath) const {
  const std::string path =
      pngPath.empty() ? "/tmp/miren-screen-" + std::to_string(getpid()) + ".png" : pngPath;
  platform::Bitmap image;
  const ProcessResult result =
      RunProcess(OnDisplay(name_, {"import", "-window", "root", path}), "", 60);
  std::string error;
  if (result.exitCode == 0) platform::DecodeImageFile(path, &image, &error);
  if (pngPath.empty()) unlink(path.c_str());
  return image;
}

}  // namespace miren::testing
