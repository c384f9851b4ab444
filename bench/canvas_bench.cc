// Painting and image work of the window thread: one repaint's worth of
// toolkit calls, decoding a full-HD background, and making a gallery slide.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/canvas.h"
#include "platform/image_codec.h"
#include "theme/theme_images.h"
#include "ui/render/toolkit.h"

namespace {

using miren::platform::Bitmap;
using miren::platform::PixelFormat;
using miren::platform::RectF;

Bitmap Gradient(int w, int h) {
  Bitmap b(w, h, PixelFormat::kArgb);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, miren::platform::MakeArgb(255, x, y, x ^ y));
  return b;
}

void BM_ToolkitRepaint(benchmark::State& state) {
  Bitmap blurred = Gradient(1100, 700).ConvertedTo(PixelFormat::kPremultipliedArgb);
  for (auto _ : state) {
    Bitmap frame(1100, 700, PixelFormat::kPremultipliedArgb);
    std::unique_ptr<miren::Canvas> canvas = miren::platform::CreateBitmapCanvas(&frame);
    miren::SetHighQuality(*canvas);
    canvas->DrawBitmap(blurred, RectF{0, 0, 1100, 700});
    miren::DrawGlassCard(*canvas, RectF{108, 536, 420, 140}, 12, 150, miren::kDefaultAccent,
                         &blurred);
    miren::DrawGlassCard(*canvas, RectF{780, 404, 304, 160}, 12, 150, miren::kDefaultAccent,
                         &blurred);
    miren::DrawGlassCard(*canvas, RectF{544, 576, 540, 100}, 14, 165, miren::kDefaultAccent,
                         &blurred);
    miren::DrawPrimaryButton(*canvas, RectF{836, 588, 236, 76}, miren::kDefaultAccent, true, true,
                             false, 14);
    miren::DrawSecondaryButton(*canvas, RectF{772, 594, 52, 64}, miren::kDefaultAccent, true, false,
                               false, 8);
    for (int i = 0; i < 12; ++i) {
      miren::DrawTextBox(*canvas, "Server maintenance finished, enjoy the new season",
                         RectF{128, 574.0f + 10 * i, 380, 26}, 14, miren::FontStyle::kRegular,
                         miren::Palette::TextPrimary, miren::TextAlign::kNear,
                         miren::TextAlign::kCenter);
    }
    for (int i = 0; i < 5; ++i) {
      miren::DrawGlyph(*canvas, U'\uE80F', RectF{0, 124.0f + 74 * i, 84, 28}, 19,
                       miren::Palette::White);
    }
    canvas->Flush();
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_ToolkitRepaint)->Unit(benchmark::kMillisecond);

// A wrapped status text trimmed at a word, by its length in words: the
// cost should hardly grow with the words that do not fit.
void BM_WordTrimmedStatus(benchmark::State& state) {
  std::string text = "cannot open the manifest of the patch server";
  for (int i = 0; i < state.range(0); ++i) text += " word" + std::to_string(i);
  Bitmap frame(400, 60, PixelFormat::kPremultipliedArgb);
  std::unique_ptr<miren::Canvas> canvas = miren::platform::CreateBitmapCanvas(&frame);
  const miren::platform::TextFormat format{miren::TextAlign::kNear, miren::TextAlign::kCenter,
                                           miren::platform::TextTrimming::kEllipsisWord, true};
  for (auto _ : state) {
    canvas->DrawText(text, RectF{10, 5, 300, 40},
                     miren::platform::Font{"Segoe UI", 13, miren::FontStyle::kRegular},
                     miren::Palette::TextSecondary, format);
    canvas->Flush();
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_WordTrimmedStatus)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_DecodeFullHdPng(benchmark::State& state) {
  std::string png, error;
  miren::platform::EncodePng(Gradient(1920, 1080), &png, &error);
  for (auto _ : state) {
    Bitmap image;
    miren::platform::DecodeImage(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(),
                                 &image, &error);
    benchmark::DoNotOptimize(image.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(png.size()));
}
BENCHMARK(BM_DecodeFullHdPng)->Unit(benchmark::kMillisecond);

void BM_GalleryThumbnail(benchmark::State& state) {
  Bitmap image = Gradient(1920, 1080);
  for (auto _ : state) {
    Bitmap thumbnail = miren::MakeGalleryThumbnail(image);
    benchmark::DoNotOptimize(thumbnail.data());
  }
}
BENCHMARK(BM_GalleryThumbnail)->Unit(benchmark::kMillisecond);

// The blurred background: a 78 x 50 picture stretched over the window.
void BM_BlurUpscale(benchmark::State& state) {
  Bitmap small = Gradient(78, 50).ConvertedTo(PixelFormat::kPremultipliedArgb);
  for (auto _ : state) {
    Bitmap blurred(1100, 700, PixelFormat::kPremultipliedArgb);
    std::unique_ptr<miren::Canvas> canvas = miren::platform::CreateBitmapCanvas(&blurred);
    miren::SetHighQuality(*canvas);
    canvas->DrawBitmap(small, RectF{0, 0, 1100, 700}, RectF{0, 0, 78, 50},
                       miren::platform::BitmapDrawOptions{miren::platform::WrapMode::kTileFlipXY});
    canvas->Flush();
    benchmark::DoNotOptimize(blurred.data());
  }
}
BENCHMARK(BM_BlurUpscale)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
