#include "theme/image_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "theme/theme_fixtures.h"

namespace miren {
namespace {

using platform::Argb;
using platform::Bitmap;
using platform::PixelFormat;
using testing::FlatBitmap;

// Noon of local day `day` (days since 1601-01-01).
ImageChoiceClock Day(std::uint64_t day, std::uint32_t tick = 0) {
  return ImageChoiceClock{day * kFileTimeUnitsPerDay + kFileTimeUnitsPerDay / 2, tick};
}

TEST(ChooseImageIndexTest, ModesPickByNumberDayOrTick) {
  const std::uint64_t d = 154000;  // a day in 2022
  struct Case {
    const char* mode;
    std::size_t count;
    std::uint64_t dayOffset;
    ImageChoiceClock clock;
    std::size_t expected;
  } cases[] = {
      {"daily", 3, 0, Day(d), d % 3},
      {"daily", 3, 0, Day(d + 1), (d + 1) % 3},
      {"daily", 3, 0, Day(d + 2), (d + 2) % 3},
      {"daily", 3, 0, Day(d + 3), d % 3},  // wraps after the third
      {"", 3, 0, Day(d), d % 3},
      {"DAILY", 3, 0, Day(d), d % 3},
      {"daily", 5, 3, Day(d), (d + 3) % 5},
      {"0", 5, 3, Day(d), (d + 3) % 5},
      {"-4", 5, 0, Day(d), d % 5},
      {"sometimes", 5, 0, Day(d), d % 5},
      {"2", 3, 0, Day(d), 1},
      {"7", 3, 0, Day(d), 0},  // (7 - 1) mod 3
      {" 2 ", 3, 3, Day(d), 1},
      {"3rd", 5, 0, Day(d), 2},
      {"+2", 5, 0, Day(d), 1},
      {"99999999999999999999", 7, 0, Day(d), (2147483647u - 1) % 7},
      {"random", 10, 0, Day(d, 12345), 5},
      {"  RaNdOm\t", 10, 0, Day(d, 12347), 7},
      {"random", 0, 0, Day(d, 5), 0},
      {"2", 0, 0, Day(d), 0},
      {"daily", 0, 3, Day(d), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.mode << "\" of " << c.count);
    EXPECT_EQ(ChooseImageIndex(c.mode, c.count, c.dayOffset, c.clock), c.expected);
  }
}

TEST(ChooseImageIndexTest, TheDayChangesAtLocalMidnight) {
  const std::uint64_t midnight = 154001 * kFileTimeUnitsPerDay;
  EXPECT_EQ(ChooseImageIndex("daily", 1000, 0, ImageChoiceClock{midnight - 1, 0}), 154000u % 1000);
  EXPECT_EQ(ChooseImageIndex("daily", 1000, 0, ImageChoiceClock{midnight, 0}), 154001u % 1000);
}

TEST(ChooseImageIndexTest, TheSystemClockGivesADayAfter2020) {
  ImageChoiceClock now = ImageChoiceClock::Now();
  EXPECT_GT(now.localFileTime / kFileTimeUnitsPerDay, 153000u);  // 2019-11
  EXPECT_LT(now.localFileTime / kFileTimeUnitsPerDay, 200000u);
  EXPECT_LT(ChooseImageIndex("daily", 4, 3), 4u);
}

TEST(AccentColorFromLogoTest, AveragesTheOpaqueColouredPixels) {
  const Argb fallback = 0xFF8C5AFF;
  // Left half red, right half blue, on a 20 x 20 logo: 100 samples.
  Bitmap split = FlatBitmap(20, 20, 0xFFFF0000);
  for (int y = 0; y < 20; ++y)
    for (int x = 10; x < 20; ++x) split.SetPixel(x, y, 0xFF0000FF);
  // Green samples over grey: 5 rows of 10 sampled pixels make 50, the
  // least that counts; one column fewer leaves 45.
  auto greenOverGrey = [](int sampledColumns) {
    Bitmap b = FlatBitmap(20, 20, 0xFF808080);
    for (int y = 0; y < 10; y += 2)
      for (int x = 0; x < 2 * sampledColumns; x += 2) b.SetPixel(x, y, 0xFF20C040);
    return b;
  };
  Bitmap mixed = greenOverGrey(10);
  Bitmap fewColoured = greenOverGrey(9);
  struct Case {
    const char* name;
    Bitmap image;
    Argb expected;
  } cases[] = {
      {"red and blue", split, 0xFF7F007F},
      {"green over grey", mixed, 0xFF20C040},
      {"45 coloured samples", fewColoured, fallback},
      {"only grey", FlatBitmap(40, 40, 0xFF7A7A80), fallback},
      {"mostly transparent", FlatBitmap(40, 40, 0xC7FF0000), fallback},
      {"opaque enough", FlatBitmap(40, 40, 0xC8FF0000), 0xFFFF0000},
      {"premultiplied storage", FlatBitmap(40, 40, 0xE000FF00, PixelFormat::kPremultipliedArgb),
       0xFF00FF00},
      {"empty", Bitmap(), fallback},
      {"just below 60 apart", FlatBitmap(40, 40, 0xFF40407B), fallback},
      {"60 apart", FlatBitmap(40, 40, 0xFF40407C), 0xFF40407C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AccentColorFromLogo(c.image, fallback), c.expected);
  }
}

}  // namespace
}  // namespace miren
