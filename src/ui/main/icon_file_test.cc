#include "ui/main/icon_file.h"

#include <gtest/gtest.h>

namespace miren {
namespace {

std::uint32_t Le(const std::string& bytes, size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

platform::Bitmap Pattern(int width, int height) {
  platform::Bitmap image(width, height, platform::PixelFormat::kArgb);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.SetPixel(x, y, 0x80000000u | static_cast<std::uint32_t>(y << 16 | x << 8 | 0x33));
    }
  }
  return image;
}

TEST(IconFileTest, EntriesPointAtUpsideDownPicturesWithAlphaAndAMask) {
  const std::string bytes = IconFileBytes({Pattern(4, 2), Pattern(33, 3)});
  ASSERT_GE(bytes.size(), 6u + 2 * 16);
  EXPECT_EQ(Le(bytes, 0, 2), 0u);
  EXPECT_EQ(Le(bytes, 2, 2), 1u);
  ASSERT_EQ(Le(bytes, 4, 2), 2u);
  struct Entry {
    int width, height;
    std::uint32_t maskStride;
  };
  const Entry entries[] = {{4, 2, 4}, {33, 3, 8}};
  std::uint32_t expectedOffset = 6 + 2 * 16;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Entry& e = entries[i];
    const size_t dir = 6 + 16 * static_cast<size_t>(i);
    EXPECT_EQ(Le(bytes, dir, 1), static_cast<std::uint32_t>(e.width));
    EXPECT_EQ(Le(bytes, dir + 1, 1), static_cast<std::uint32_t>(e.height));
    EXPECT_EQ(Le(bytes, dir + 6, 2), 32u);
    const std::uint32_t size = Le(bytes, dir + 8, 4);
    const std::uint32_t offset = Le(bytes, dir + 12, 4);
    EXPECT_EQ(offset, expectedOffset);
    EXPECT_EQ(size, 40 + static_cast<std::uint32_t>(e.width * e.height * 4) +
                        e.maskStride * static_cast<std::uint32_t>(e.height));
    expectedOffset += size;
    ASSERT_LE(offset + size, bytes.size());
    EXPECT_EQ(Le(bytes, offset + 4, 4), static_cast<std::uint32_t>(e.width));
    EXPECT_EQ(Le(bytes, offset + 8, 4), static_cast<std::uint32_t>(2 * e.height));
    EXPECT_EQ(Le(bytes, offset + 14, 2), 32u);
    // The first stored row is the image's last; each pixel B, G, R, A.
    const size_t pixels = offset + 40;
    EXPECT_EQ(Le(bytes, pixels, 4),
              0x80000000u | static_cast<std::uint32_t>((e.height - 1) << 16 | 0x33));
    const size_t lastRowSecondPixel =
        pixels + static_cast<size_t>((e.height - 1) * e.width + 1) * 4;
    EXPECT_EQ(Le(bytes, lastRowSecondPixel, 4), 0x80000133u);
  }
  EXPECT_EQ(expectedOffset, bytes.size());
}

TEST(IconFileTest, RefusesEmptyAndOversizedImages) {
  EXPECT_EQ(IconFileBytes({platform::Bitmap()}), "");
  EXPECT_EQ(IconFileBytes({Pattern(2, 2), Pattern(257, 1)}), "");
  const std::string largest = IconFileBytes({Pattern(256, 256)});
  ASSERT_FALSE(largest.empty());
  EXPECT_EQ(Le(largest, 6, 1), 0u);  // 256 is written as 0
}

}  // namespace
}  // namespace miren
