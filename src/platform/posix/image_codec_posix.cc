// PNG through libpng's simplified API, JPEG through libjpeg-turbo. Both
// libraries report errors by long jumps (hidden inside libpng's simplified
// API; explicit for libjpeg below).
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/image_codec.h"

namespace miren::platform {

namespace {

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

bool IsPng(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool IsJpeg(const std::uint8_t* data, std::size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// Whether a size read from a file header fits a bitmap; values beyond int
// are cut to a size that is refused anyway.
bool IsDecodableSize(std::uint32_t width, std::uint32_t height) {
  return Bitmap::IsValidSize(static_cast<int>(std::min<std::uint32_t>(width, 1u << 30)),
                             static_cast<int>(std::min<std::uint32_t>(height, 1u << 30)));
}

bool DecodePng(const std::uint8_t* data, std::size_t size, Bitmap* image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    return Fail(error, std::string("bad PNG: ") + png.message);
  }
  if (!IsDecodableSize(png.width, png.height)) {
    png_image_free(&png);
    return Fail(error, "PNG image too large or empty");
  }
  // Little-endian words 0xAARRGGBB are the bytes B, G, R, A.
  static_assert(std::endian::native == std::endian::little);
  png.format = PNG_FORMAT_BGRA;
  Bitmap result(static_cast<int>(png.width), static_cast<int>(png.height), PixelFormat::kArgb);
  if (!png_image_finish_read(&png, nullptr, result.data(), 0, nullptr)) {
    std::string message = png.message;
    png_image_free(&png);
    return Fail(error, "bad PNG: " + message);
  }
  *image = std::move(result);
  return true;
}

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool truncated;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

void JpegMessage(j_common_ptr info, int level) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
  // A file that ends early decodes to grey filler; it counts as corrupt.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) manager->truncated = true;
}

// Adobe's CMYK JPEGs store inverted values.
std::uint32_t CmykToArgb(const JSAMPLE* p) {
  std::uint32_t k = p[3];
  auto channel = [k](std::uint32_t c) { return (c * k + 127) / 255; };
  return MakeArgb(255, channel(p[0]), channel(p[1]), channel(p[2]));
}

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Bitmap* image, std::string* error) {
  jpeg_decompress_struct info;
  JpegErrorManager manager;
  std::memset(&manager, 0, sizeof manager);
  info.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = JpegErrorExit;
  manager.base.emit_message = JpegMessage;
  // Declared before the jump point so a long jump never skips its lifetime.
  Bitmap result;
  std::vector<JSAMPLE> cmykRow;
  if (setjmp(manager.jump)) {
    jpeg_destroy_decompress(&info);
    return Fail(error, std::string("bad JPEG: ") + manager.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!IsDecodableSize(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return Fail(error, "JPEG image too large or empty");
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  result = Bitmap(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                  PixelFormat::kArgb);
  if (result.empty()) {
    jpeg_destroy_decompress(&info);
    return Fail(error, "JPEG image too large or empty");
  }
  if (cmyk) cmykRow.resize(static_cast<std::size_t>(info.output_width) * 4);
  while (info.output_scanline < info.output_height) {
    int y = static_cast<int>(info.output_scanline);
    JSAMPROW target = cmyk ? cmykRow.data() : reinterpret_cast<JSAMPROW>(result.row(y));
    if (jpeg_read_scanlines(&info, &target, 1) != 1) break;
    if (cmyk) {
      for (int x = 0; x < result.width(); ++x) result.row(y)[x] = CmykToArgb(&cmykRow[x * 4]);
    }
  }
  bool complete = info.output_scanline == info.output_height;
  if (complete) jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (!complete || manager.truncated) return Fail(error, "bad JPEG: the data ends early");
  *image = std::move(result);
  return true;
}

}  // namespace

bool DecodeImage(const std::uint8_t* data, std::size_t size, Bitmap* image, std::string* error) {
  *image = Bitmap();
  if (data == nullptr || size == 0) return Fail(error, "no image data");
  if (IsPng(data, size)) return DecodePng(data, size, image, error);
  if (IsJpeg(data, size)) return DecodeJpeg(data, size, image, error);
  return Fail(error, "not a PNG or JPEG image");
}

bool EncodePng(const Bitmap& image, std::string* png, std::string* error) {
  png->clear();
  if (image.empty()) return Fail(error, "empty bitmap");
  const Bitmap straight = image.ConvertedTo(PixelFormat::kArgb);
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(straight.width());
  info.height = static_cast<png_uint_32>(straight.height());
  info.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&info, nullptr, &size, 0, straight.data(), 0, nullptr)) {
    return Fail(error, std::string("cannot encode PNG: ") + info.message);
  }
  png->resize(size);
  if (!png_image_write_to_memory(&info, png->data(), &size, 0, straight.data(), 0, nullptr)) {
    png->clear();
    return Fail(error, std::string("cannot encode PNG: ") + info.message);
  }
  png->resize(size);
  return true;
}

}  // namespace miren::platform
