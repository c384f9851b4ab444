// The main window on a private Xvfb display: start-up to the first frame
// shown, the idle cost of the PLAY button's 50 ms animation timer, and the
// resident memory of the launcher process with a full theme loaded.
//
// The game folder holds a full image pack: a logo, a 1920 x 1080 JPEG
// background and eight gallery slides. The window paints with its full
// painting and background layers.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/background_process.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"
#include "theme/image_pack_writer.h"
#include "ui/main/launcher_dlg.h"
#include "ui/main/window_painting.h"

namespace {

using miren::testing::ScopedTempDir;

// One display and one themed game folder for every benchmark of the run.
struct Setup {
  miren::testing::XDisplay display;
  ScopedTempDir game;
  std::string error;

  Setup() {
    if (!display.Start(false, &error)) return;
    setenv("DISPLAY", display.name().c_str(), 1);
    ScopedTempDir images;
    auto make = [&](const std::string& name, const std::string& size, const std::string& kind) {
      const std::string path = images.Native(name);
      const miren::testing::ProcessResult made = miren::testing::RunProcess(
          {"/usr/bin/env", "convert", "-size", size, kind, "-quality", "88", path}, "", 120);
      if (made.exitCode != 0) error = "convert failed: " + made.output;
      return miren::testing::ReadTestFile(path);
    };
    std::vector<miren::ImagePackFile> files;
    files.push_back({"logos/main.png", make("logo.png", "420x160", "gradient:#8c5aff-#ffffff")});
    files.push_back({"backgrounds/field.jpg", make("field.jpg", "1920x1080", "plasma:")});
    std::string thumbs = "[Thumbs]\r\n";
    for (int i = 1; i <= 8; ++i) {
      const std::string name = "slide" + std::to_string(i) + ".jpg";
      files.push_back({"thumbs/" + name, make(name, "840x380", "plasma:")});
      thumbs += "Item" + std::to_string(i) + "=" + name + "|Slide " + std::to_string(i) +
                "|https://miren.example/" + std::to_string(i) + "\r\n";
    }
    std::string pack;
    if (!miren::BuildImagePack(files, 3, 4, &pack, &error)) return;
    miren::testing::WriteTestFile(game.path(), "Textures/miren_launcher.mpk", pack);
    miren::testing::WriteTestFile(game.path(), "GameClient.exe", "#!/bin/sh\n");
    // No network here: the feeds stay off, and there is no patch server.
    miren::testing::WriteTestFile(
        game.path(), "launcher/launcher.ini",
        "[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=off\r\n" + thumbs);
  }
};

Setup& TheSetup() {
  static Setup* setup = new Setup;
  return *setup;
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// From constructing the window to the end of its first paint and present:
// settings, theme decoding, SDL start-up, the window, the first frame.
void BM_StartupToFirstFrame(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (!setup.error.empty()) return state.SkipWithError(setup.error.c_str());
  std::unique_ptr<miren::LauncherServices> services = miren::CreateSystemServices();
  double createSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    miren::CLauncherDlg* dialog = nullptr;
    miren::LauncherDlgHooks hooks;
    miren::UseWindowPainting(&hooks);
    hooks.paint = [&dialog, paint = hooks.paint](
                      const miren::LauncherWindowState& s, miren::platform::Bitmap& frame,
                      const miren::platform::Rect& area, std::uint64_t tick) {
      paint(s, frame, area, tick);
      dialog->window()->EndModal(0);  // the run ends right after this frame is shown
    };
    miren::CLauncherDlg window(setup.game.path(), *services, hooks);
    dialog = &window;
    std::string error;
    if (!window.Create(&error)) return state.SkipWithError(error.c_str());
    const std::chrono::duration<double> created = std::chrono::steady_clock::now() - start;
    window.RunModal();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    createSeconds += created.count();
  }
  // The part before the window is shown: settings, theme, SDL, the window.
  state.counters["create_ms"] = 1000.0 * createSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Ten seconds of an idle window whose PLAY button animates: the CPU time of
// the launcher's side as a share of one core. The X server's own work is
// not counted.
void BM_IdleHaloAnimation(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (!setup.error.empty()) return state.SkipWithError(setup.error.c_str());
  std::unique_ptr<miren::LauncherServices> services = miren::CreateSystemServices();
  for (auto _ : state) {
    miren::CLauncherDlg* dialog = nullptr;
    auto idleStart = std::chrono::steady_clock::time_point{};
    double cpuStart = 0;
    int repaints = 0;
    int haloRepaints = 0;
    double pixels = 0;
    miren::LauncherDlgHooks hooks;
    miren::UseWindowPainting(&hooks);
    hooks.paint = [&, paint = hooks.paint](const miren::LauncherWindowState& s,
                                           miren::platform::Bitmap& frame,
                                           const miren::platform::Rect& area, std::uint64_t tick) {
      paint(s, frame, area, tick);
      const auto now = std::chrono::steady_clock::now();
      if (idleStart == std::chrono::steady_clock::time_point{}) {  // the first, whole frame
        idleStart = now;
        cpuStart = ProcessCpuSeconds();
        return;
      }
      ++repaints;
      if (area == miren::RepaintArea(miren::DefaultWindowLayout(), miren::PanelId::kMainButton))
        ++haloRepaints;
      pixels += static_cast<double>(area.width()) * area.height();
      if (now - idleStart >= std::chrono::seconds(10)) dialog->window()->EndModal(0);
    };
    miren::CLauncherDlg window(setup.game.path(), *services, hooks);
    dialog = &window;
    std::string error;
    if (!window.Create(&error)) return state.SkipWithError(error.c_str());
    window.RunModal();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - idleStart;
    const double cpu = ProcessCpuSeconds() - cpuStart;
    state.counters["core_percent"] = 100.0 * cpu / wall.count();
    state.counters["repaints_per_s"] = repaints / wall.count();
    // What the window asked to repaint: the halo's rectangle only.
    state.counters["halo_share"] = repaints > 0 ? static_cast<double>(haloRepaints) / repaints : 0;
    state.counters["px_per_repaint"] = repaints > 0 ? pixels / repaints : 0;
  }
}
BENCHMARK(BM_IdleHaloAnimation)->Unit(benchmark::kSecond)->Iterations(1);

long StatusKilobytes(int pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  }
  return -1;
}

// The built launcher in the themed game folder, two seconds after its window
// appeared: its resident and peak resident memory.
void BM_LauncherResidentMemory(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (!setup.error.empty()) return state.SkipWithError(setup.error.c_str());
  const std::string launcher =
      miren::testing::InstallLauncher(MIREN_LAUNCHER_PATH, setup.game.path());
  for (auto _ : state) {
    int pid = -1;
    int output = -1;
    if (!miren::testing::SpawnWithOutputPipe({launcher}, "", &pid, &output)) {
      return state.SkipWithError("the launcher did not start");
    }
    if (setup.display.WaitForWindow(" - Launcher").empty()) {
      return state.SkipWithError("no window appeared");
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    state.counters["rss_MiB"] = StatusKilobytes(pid, "VmRSS") / 1024.0;
    state.counters["peak_rss_MiB"] = StatusKilobytes(pid, "VmHWM") / 1024.0;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(output);
  }
}
BENCHMARK(BM_LauncherResidentMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
