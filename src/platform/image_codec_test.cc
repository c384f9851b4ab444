/*
 * Checks the image codec by encoding small bitmaps to PNG and decoding them again, by decoding
 * generated JPEGs, and by feeding it damaged data. QuadrantImage supplies the pictures, Bytes
 * adapts strings to the decoder's pointer, and Crc32 lets a test alter a PNG header and still keep
 * its checksum valid. Failed decodes must leave an empty bitmap, which is why several tests pass
 * in one that already holds a picture.
 */
#include "platform/image_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

// Points into the string itself, so the string must stay alive and unchanged while the result is
// in use.
const std::uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Four quadrants of distinct colours with distinct alpha, so a swapped
// channel, a lost alpha or a flipped row shows.
Bitmap QuadrantImage(int w, int h) {
  Bitmap b(w, h, PixelFormat::kArgb);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Opaque red and half-transparent green on top, blue at a quarter alpha and fully clear
      // pixels below.
      Argb c =
          y < h / 2 ? (x < w / 2 ? 0xFFFF0000 : 0x8000FF00) : (x < w / 2 ? 0x400000FF : 0x00000000);
      b.SetPixel(x, y, c);
    }
  }
  return b;
}

TEST(ImageCodecTest, PngRoundTripKeepsStraightAlphaColours) {
  Bitmap source = QuadrantImage(8, 6);
  std::string png, error;
  ASSERT_TRUE(EncodePng(source, &png, &error)) << error;
  Bitmap decoded;
  ASSERT_TRUE(DecodeImage(Bytes(png), png.size(), &decoded, &error)) << error;
  EXPECT_EQ(decoded.width(), 8);
  EXPECT_EQ(decoded.height(), 6);
  EXPECT_EQ(decoded.format(), PixelFormat::kArgb);
  EXPECT_EQ(decoded.GetPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(decoded.GetPixel(7, 0), 0x8000FF00u);
  EXPECT_EQ(decoded.GetPixel(0, 5), 0x400000FFu);
  // Only alpha is compared, since the colour of a fully clear pixel cannot be seen.
  EXPECT_EQ(AlphaOf(decoded.GetPixel(7, 5)), 0);
}

TEST(ImageCodecTest, PremultipliedBitmapIsWrittenWithStraightColours) {
  Bitmap source(2, 1, PixelFormat::kPremultipliedArgb);
  source.SetPixel(0, 0, 0x80FF8000);
  source.SetPixel(1, 0, 0xFF102030);
  std::string png, error;
  ASSERT_TRUE(EncodePng(source, &png, &error)) << error;
  Bitmap decoded;
  ASSERT_TRUE(DecodeImage(Bytes(png), png.size(), &decoded, &error)) << error;
  // At alpha 80 (hex), premultiplying turns red FF into 80 and green 80 into about 40. Dividing
  // back cannot restore every value exactly, hence the tolerance of 2. The opaque pixel loses
  // nothing and is compared exactly.
  Argb c = decoded.GetPixel(0, 0);
  EXPECT_EQ(AlphaOf(c), 0x80);
  EXPECT_NEAR(RedOf(c), 0xFF, 2);
  EXPECT_NEAR(GreenOf(c), 0x80, 2);
  EXPECT_EQ(decoded.GetPixel(1, 0), 0xFF102030u);
}

TEST(ImageCodecTest, FullHdJpegDecodesToItsSizeAndColours) {
  std::string jpeg = testing::MakeJpeg(1920, 1080, 0xFFC83214, 0xFF1464C8);
  Bitmap decoded;
  std::string error;
  ASSERT_TRUE(DecodeImage(Bytes(jpeg), jpeg.size(), &decoded, &error)) << error;
  EXPECT_EQ(decoded.width(), 1920);
  EXPECT_EQ(decoded.height(), 1080);
  // The first colour fills the top and the second the bottom. The probes keep well away from the
  // middle row, 540, and allow a difference of 6 because JPEG is lossy. It also has no alpha, so
  // each pixel must come out opaque.
  struct Probe {
    int x, y;
    Argb expected;
  } probes[] = {{10, 10, 0xFFC83214},
                {1900, 500, 0xFFC83214},
                {10, 1070, 0xFF1464C8},
                {960, 800, 0xFF1464C8}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    Argb c = decoded.GetPixel(p.x, p.y);
    EXPECT_EQ(AlphaOf(c), 0xFF);
    EXPECT_NEAR(RedOf(c), RedOf(p.expected), 6);
    EXPECT_NEAR(GreenOf(c), GreenOf(p.expected), 6);
    EXPECT_NEAR(BlueOf(c), BlueOf(p.expected), 6);
  }
}

TEST(ImageCodecTest, CorruptOrForeignDataGivesNoImage) {
  Bitmap good = QuadrantImage(16, 16);
  std::string png, error;
  ASSERT_TRUE(EncodePng(good, &png, &error));
  std::string jpeg = testing::MakeJpeg(64, 64, 0xFF808080, 0xFF202020);
  std::string flippedPng = png;
  flippedPng[png.size() / 2] ^= 0x5A;  // breaks the compressed data or its CRC
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"text", "hello, this is not an image"},
      {"png signature only", png.substr(0, 8)},
      {"truncated png", png.substr(0, png.size() / 2)},
      {"damaged png", flippedPng},
      {"jpeg marker only", jpeg.substr(0, 3)},
      {"truncated jpeg", jpeg.substr(0, jpeg.size() / 3)},
      {"bmp", "BM\x36\0\0\0\0\0\0\0\x36\0\0\0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with a picture, so an empty result shows that the failed call cleared it.
    Bitmap decoded = QuadrantImage(2, 2);
    error.clear();
    EXPECT_FALSE(DecodeImage(Bytes(c.data), c.data.size(), &decoded, &error));
    EXPECT_TRUE(decoded.empty());
    EXPECT_FALSE(error.empty());
  }
}

// The CRC-32 that PNG chunks use, computed bit by bit. The term 0u - (crc & 1) is all ones when
// the lowest bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

TEST(ImageCodecTest, HugeDeclaredSizeIsRefusedBeforeAllocating) {
  Bitmap small(1, 1, PixelFormat::kArgb);
  std::string png, error;
  ASSERT_TRUE(EncodePng(small, &png, &error));
  struct Case {
    std::uint32_t width, height;
  } cases[] = {{100000, 100000}, {20000, 1}, {8000, 8000}, {1000000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    // IHDR: length at 8, type at 12, width and height at 16, CRC at 29.
    std::string huge = png;
    // PNG stores numbers with the highest byte first: 100000 is 000186A0 in hex and is written as
    // 00 01 86 A0.
    for (int i = 0; i < 4; ++i) {
      huge[16 + i] = static_cast<char>(c.width >> (24 - 8 * i));
      huge[20 + i] = static_cast<char>(c.height >> (24 - 8 * i));
    }
    // The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12. Without
    // a new one the decoder could refuse the file for its checksum, and the size limit would go
    // untested.
    std::uint32_t crc = Crc32(huge.substr(12, 17));
    for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    Bitmap decoded;
    error.clear();
    EXPECT_FALSE(DecodeImage(Bytes(huge), huge.size(), &decoded, &error));
    EXPECT_TRUE(decoded.empty());
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
  }
}

TEST(ImageCodecTest, FileDecodingAndSavingUseRealFiles) {
  testing::ScopedTempDir dir;
  Bitmap source = QuadrantImage(4, 4);
  std::string error;
  ASSERT_TRUE(SavePngFile(source, dir.Native("a.png"), &error)) << error;
  Bitmap decoded;
  ASSERT_TRUE(DecodeImageFile(dir.Native("a.png"), &decoded, &error)) << error;
  EXPECT_EQ(decoded.GetPixel(0, 0), 0xFFFF0000u);

  // The bitmap still holds the picture decoded above, so this also checks that it is cleared when
  // the file cannot be read.
  EXPECT_FALSE(DecodeImageFile(dir.Native("missing.png"), &decoded, &error));
  EXPECT_TRUE(decoded.empty());
  EXPECT_FALSE(SavePngFile(source, dir.Native("no-such-folder/a.png"), &error));
  EXPECT_FALSE(SavePngFile(Bitmap(), dir.Native("empty.png"), &error));
}

}  // namespace
}  // namespace miren::platform
