#include <windows.h>
// The GDI+ and stream headers need windows.h first.
#include <gdiplus.h>
#include <shlwapi.h>

#include <vector>

#include "tests/support/jpeg_fixture.h"

namespace miren::testing {

using namespace Gdiplus::DllExports;

// GDI+'s own JPEG encoder.
std::string MakeJpeg(int w, int h, platform::Argb top, platform::Argb bottom) {
  static const bool started = [] {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  if (!started) return {};
  std::vector<platform::Argb> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = y < h / 2 ? top : bottom;
  }
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppRGB,
                                reinterpret_cast<BYTE*>(pixels.data()), &bitmap) != Gdiplus::Ok) {
    return {};
  }
  static constexpr CLSID kJpegEncoder = {
      0x557cf401, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  ULONG quality = 95;
  Gdiplus::EncoderParameters parameters;
  parameters.Count = 1;
  parameters.Parameter[0].Guid = Gdiplus::EncoderQuality;
  parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  parameters.Parameter[0].NumberOfValues = 1;
  parameters.Parameter[0].Value = &quality;
  IStream* stream = SHCreateMemStream(nullptr, 0);
  std::string jpeg;
  if (stream != nullptr &&
      GdipSaveImageToStream(bitmap, stream, &kJpegEncoder, &parameters) == Gdiplus::Ok) {
    STATSTG stat{};
    LARGE_INTEGER start{};
    ULONG got = 0;
    if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) &&
        SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
      jpeg.resize(static_cast<size_t>(stat.cbSize.QuadPart));
      if (FAILED(stream->Read(jpeg.data(), static_cast<ULONG>(jpeg.size()), &got)) ||
          got != jpeg.size()) {
        jpeg.clear();
      }
    }
  }
  if (stream != nullptr) stream->Release();
  GdipDisposeImage(bitmap);
  return jpeg;
}

}  // namespace miren::testing
