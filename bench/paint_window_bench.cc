// The main window's paint cycle on the window thread: a whole repaint, the
// 50 ms halo repaint of the main button, and composing the background layer
// from a full-HD theme picture. Run with --benchmark_repetitions to read
// medians.
#include <benchmark/benchmark.h>

#include <memory>

#include "ui/render/paint_window.h"
#include "ui/render/window_fixtures.h"

namespace {

using miren::LauncherWindowState;
using miren::platform::Bitmap;
using miren::platform::PixelFormat;

// A window in its busiest ordinary look: themed, every service answered,
// three news rows, the club-war countdown and a download running.
struct BusyWindow {
  miren::testing::ScopedTempDir game;
  std::unique_ptr<LauncherWindowState> state;

  BusyWindow() {
    miren::testing::WriteThemePack(game);
    state = miren::testing::FullState(&game);
  }
};

BusyWindow& Window() {
  static BusyWindow window;
  return window;
}

void BM_PaintWindowWhole(benchmark::State& s) {
  const LauncherWindowState& state = *Window().state;
  Bitmap frame(1100, 700, PixelFormat::kPremultipliedArgb);
  std::uint64_t tick = 0;
  for (auto _ : s) {
    miren::PaintWindowArea(state, tick += 50, &frame, miren::kWholeWindow);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_PaintWindowWhole)->Unit(benchmark::kMillisecond);

// As the paint cycle is specified: a new bitmap for every paint.
void BM_PaintWindowNewBitmap(benchmark::State& s) {
  const LauncherWindowState& state = *Window().state;
  std::uint64_t tick = 0;
  for (auto _ : s) {
    Bitmap frame = miren::PaintWindow(state, tick += 50);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_PaintWindowNewBitmap)->Unit(benchmark::kMillisecond);

void BM_HaloRepaint(benchmark::State& s) {
  const LauncherWindowState& state = *Window().state;
  Bitmap frame = miren::PaintWindow(state, 0);
  const miren::platform::Rect halo =
      miren::RepaintArea(miren::DefaultWindowLayout(), miren::PanelId::kMainButton);
  std::uint64_t tick = 0;
  for (auto _ : s) {
    miren::PaintWindowArea(state, tick += 50, &frame, halo);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_HaloRepaint)->Unit(benchmark::kMicrosecond);

void BM_DownloadRepaint(benchmark::State& s) {
  LauncherWindowState& state = *Window().state;
  miren::testing::StartDownload(&state, 0);
  Bitmap frame = miren::PaintWindow(state, 0);
  std::uint64_t tick = 0;
  for (auto _ : s) {
    state.speedMeter.lastDataTick = tick;
    miren::PaintWindowArea(
        state, tick += 1000, &frame,
        miren::RepaintArea(miren::DefaultWindowLayout(), miren::PanelId::kUpdateBar));
    benchmark::DoNotOptimize(frame.data());
  }
  state.phase = miren::PatchPhase::kReady;
}
BENCHMARK(BM_DownloadRepaint)->Unit(benchmark::kMicrosecond);

void BM_BuildBackgroundCache(benchmark::State& s) {
  LauncherWindowState& state = *Window().state;
  for (auto _ : s) {
    miren::BuildBackgroundCache(&state);
    benchmark::DoNotOptimize(state.composedBackground.data());
  }
}
BENCHMARK(BM_BuildBackgroundCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
