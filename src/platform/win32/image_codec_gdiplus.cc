// Image decoding and PNG encoding over GDI+, through memory streams. The
// header is read first, so an image above the bitmap limits is refused
// before GDI+ decodes a pixel of it.
#include <windows.h>
// The GDI+ and stream headers need windows.h first.
#include <gdiplus.h>
#include <shlwapi.h>

#include <cstring>

#include "platform/image_codec.h"
#include "platform/win32/gdiplus_objects.h"
#include "platform/win32/gdiplus_startup.h"

namespace miren::platform {
namespace {

using namespace Gdiplus::DllExports;

// GDI+'s built-in PNG encoder.
constexpr CLSID kPngEncoder = {
    0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

struct StreamReleaser {
  void operator()(IStream* stream) const { stream->Release(); }
};
using StreamPtr = std::unique_ptr<IStream, StreamReleaser>;

bool IsPng(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool IsJpeg(const std::uint8_t* data, std::size_t size) {
  return size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// The size the header declares, read before GDI+ sees the data, so a
// hostile header is refused without GDI+ ever allocating for it. False when
// no size can be found (GDI+ then judges the data itself).
bool DeclaredSize(const std::uint8_t* data, std::size_t size, std::uint32_t* width,
                  std::uint32_t* height) {
  if (IsPng(data, size)) {
    // The first chunk is IHDR: width and height right after its type.
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    *width = BigEndian32(data + 16);
    *height = BigEndian32(data + 20);
    return true;
  }
  // JPEG: the frame header (SOF0 to SOF15 but DHT, JPG and DAC) holds it.
  std::size_t at = 2;
  while (at + 9 <= size) {
    if (data[at] != 0xff) return false;
    const std::uint8_t marker = data[at + 1];
    if (marker == 0xff) {
      ++at;
      continue;
    }
    const std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
    if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
      *height = (std::uint32_t{data[at + 5]} << 8) | data[at + 6];
      *width = (std::uint32_t{data[at + 7]} << 8) | data[at + 8];
      return true;
    }
    if (length < 2) return false;
    at += 2 + length;
  }
  return false;
}

bool WithinLimits(std::uint32_t width, std::uint32_t height) {
  return width > 0 && height > 0 && width <= static_cast<std::uint32_t>(kMaxBitmapSide) &&
         height <= static_cast<std::uint32_t>(kMaxBitmapSide) &&
         Bitmap::IsValidSize(static_cast<int>(width), static_cast<int>(height));
}

bool DecodeWithGdiplus(const std::uint8_t* data, std::size_t size, const char* kind, Bitmap* image,
                       std::string* error) {
  const std::string bad = std::string("bad ") + kind;
  std::uint32_t declaredWidth = 0;
  std::uint32_t declaredHeight = 0;
  if (DeclaredSize(data, size, &declaredWidth, &declaredHeight) &&
      !WithinLimits(declaredWidth, declaredHeight)) {
    return Fail(error, std::string(kind) + " image too large or empty");
  }
  if (!EnsureGdiplusStarted()) return Fail(error, "cannot start GDI+");
  // The stream holds its own copy of the bytes.
  StreamPtr stream(SHCreateMemStream(data, static_cast<UINT>(size)));
  if (!stream) return Fail(error, "out of memory");
  Gdiplus::GpBitmap* decoded = nullptr;
  if (GdipCreateBitmapFromStream(stream.get(), &decoded) != Gdiplus::Ok || decoded == nullptr) {
    return Fail(error, bad + ": GDI+ cannot read it");
  }
  gdiplus::BitmapPtr owner(decoded);
  UINT width = 0;
  UINT height = 0;
  GdipGetImageWidth(decoded, &width);
  GdipGetImageHeight(decoded, &height);
  if (!WithinLimits(width, height)) {
    return Fail(error, std::string(kind) + " image too large or empty");
  }
  Bitmap result(static_cast<int>(width), static_cast<int>(height), PixelFormat::kArgb);
  // GDI+ writes the straight-alpha pixels straight into ours.
  Gdiplus::BitmapData locked{};
  locked.Width = width;
  locked.Height = height;
  locked.Stride = static_cast<INT>(width * 4);
  locked.PixelFormat = PixelFormat32bppARGB;
  locked.Scan0 = result.data();
  const Gdiplus::GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  if (GdipBitmapLockBits(decoded, &all,
                         Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                         PixelFormat32bppARGB, &locked) != Gdiplus::Ok) {
    return Fail(error, bad + ": the data is damaged or ends early");
  }
  GdipBitmapUnlockBits(decoded, &locked);
  *image = std::move(result);
  return true;
}

}  // namespace

bool DecodeImage(const std::uint8_t* data, std::size_t size, Bitmap* image, std::string* error) {
  *image = Bitmap();
  if (data == nullptr || size == 0) return Fail(error, "no image data");
  if (IsPng(data, size)) return DecodeWithGdiplus(data, size, "PNG", image, error);
  if (IsJpeg(data, size)) return DecodeWithGdiplus(data, size, "JPEG", image, error);
  return Fail(error, "not a PNG or JPEG image");
}

bool EncodePng(const Bitmap& image, std::string* png, std::string* error) {
  png->clear();
  if (image.empty()) return Fail(error, "empty bitmap");
  if (!EnsureGdiplusStarted()) return Fail(error, "cannot start GDI+");
  Bitmap straight = image.ConvertedTo(PixelFormat::kArgb);
  gdiplus::BitmapPtr bitmap =
      gdiplus::WrapPixels(straight.width(), straight.height(), false, straight.data());
  StreamPtr stream(SHCreateMemStream(nullptr, 0));
  if (!bitmap || !stream) return Fail(error, "cannot encode PNG: out of memory");
  if (GdipSaveImageToStream(bitmap.get(), stream.get(), &kPngEncoder, nullptr) != Gdiplus::Ok) {
    return Fail(error, "cannot encode PNG: GDI+ failed");
  }
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return Fail(error, "cannot encode PNG");
  png->resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
  LARGE_INTEGER start{};
  ULONG got = 0;
  if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
      FAILED(stream->Read(png->data(), static_cast<ULONG>(png->size()), &got)) ||
      got != png->size()) {
    png->clear();
    return Fail(error, "cannot encode PNG");
  }
  return true;
}

}  // namespace miren::platform
