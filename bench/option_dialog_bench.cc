// What one repaint of the options dialog costs: the whole 760 x 640 window
// is drawn again for every change, hover or wheel notch.
#include <benchmark/benchmark.h>

#include "platform/bitmap.h"
#include "ui/options/option_dialog_fixture.h"
#include "ui/options/option_painter.h"
#include "ui/options/option_slots.h"

namespace miren {
namespace {

void PaintPage(benchmark::State& state) {
  miren::testing::OptionDialogFixture folders;
  folders.WriteGameFiles(true);
  auto dialog = folders.OpenDialog();
  dialog->SetHost(nullptr);
  dialog->SelectPage(static_cast<OptionPage>(state.range(0)));
  if (state.range(1) != 0) dialog->OpenList(slot::kResolution);
  platform::Bitmap frame(kOptionDialogWidth, kOptionDialogHeight,
                         platform::PixelFormat::kPremultipliedArgb);
  for (auto _ : state) {
    RenderOptionDialog(*dialog, &frame);
    benchmark::DoNotOptimize(frame.data());
  }
}
// Video, Audio, Game Play, Interface; Video with the twelve resolutions open.
BENCHMARK(PaintPage)->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({0, 1})->Unit(
    benchmark::kMillisecond);

void HitTestEveryPixel(benchmark::State& state) {
  miren::testing::OptionDialogFixture folders;
  folders.WriteGameFiles(true);
  auto dialog = folders.OpenDialog();
  for (auto _ : state) {
    int hits = 0;
    for (int y = 0; y < kOptionDialogHeight; y += 4) {
      for (int x = 0; x < kOptionDialogWidth; x += 4) hits += dialog->HitTest(x, y) != -1;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * (kOptionDialogWidth / 4) *
                          (kOptionDialogHeight / 4));
}
BENCHMARK(HitTestEveryPixel);

}  // namespace
}  // namespace miren

BENCHMARK_MAIN();
