#include "theme/image_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/temp_dir.h"
#include "theme/image_pack_writer.h"
#include "theme/theme_fixtures.h"

namespace miren {
namespace {

using testing::FlatPng;
using testing::ImagePackCount;
using testing::ImagePackEntry;
using testing::WrapImagePackPayload;

std::vector<std::uint8_t> Bytes(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

std::string Pack(const std::vector<ImagePackFile>& files) {
  std::string pack, error;
  EXPECT_TRUE(BuildImagePack(files, 0x11223344, 0x55667788, &pack, &error)) << error;
  return pack;
}

TEST(ImagePackTest, LoadsAPackFromAFileAndListsByFolderAndExtension) {
  testing::ScopedTempDir dir;
  const std::string png = FlatPng(4, 3, 0xFF3080FF);
  const std::string file = Pack({{"logos/b.png", png},
                                 {"LOGOS/Main.PNG", png},
                                 {"logos/a.png", png},
                                 {"logos/c.jpg", png},
                                 {"backgrounds/a.png", png},
                                 {"logosx/d.png", png},
                                 {"logos/sub/e.png", png}});
  platform::WriteWholeFile(dir.Native("pack.mpk"), file);
  CImagePack pack;
  ASSERT_TRUE(pack.Load(dir.Native("pack.mpk")));
  EXPECT_TRUE(pack.IsLoaded());
  EXPECT_EQ(pack.count(), 7u);
  EXPECT_EQ(pack.List("logos", ".png"),
            (std::vector<std::string>{"Main.PNG", "a.png", "b.png", "sub/e.png"}));
  EXPECT_EQ(pack.List("logos", ".jpg"), (std::vector<std::string>{"c.jpg"}));
  EXPECT_EQ(pack.List("thumbs", ".png"), std::vector<std::string>{});

  platform::Bitmap image = pack.LoadImage("logos", "main.png");
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.width(), 4);
  EXPECT_EQ(image.height(), 3);
  EXPECT_EQ(image.GetPixel(3, 2), 0xFF3080FFu);
  EXPECT_TRUE(pack.LoadImage("logos", "missing.png").empty());
}

TEST(ImagePackTest, BadFilesAreRefusedAndLeaveThePackEmpty) {
  const std::string png = FlatPng(2, 2, 0xFF000000);
  std::string goodPayload = ImagePackCount(1) + ImagePackEntry("logos/a.png", 0, png.size()) + png;
  std::string wrongMagic = WrapImagePackPayload(goodPayload);
  wrongMagic[3] = 'X';
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"header only", WrapImagePackPayload("")},
      {"19 bytes", WrapImagePackPayload("abc")},
      {"wrong magic", wrongMagic},
      {"version 2", WrapImagePackPayload(goodPayload, 2)},
      {"version 0", WrapImagePackPayload(goodPayload, 0)},
      {"10001 entries",
       WrapImagePackPayload(ImagePackCount(10001) + std::string(104 * 10001, 'x'))},
      {"directory cut short",
       WrapImagePackPayload(ImagePackCount(3) + ImagePackEntry("logos/a.png", 0, 1))},
      {"huge count", WrapImagePackPayload(ImagePackCount(0xFFFFFFFF))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImagePack pack;
    ASSERT_TRUE(pack.LoadFromMemory(Bytes(WrapImagePackPayload(goodPayload))));
    EXPECT_FALSE(pack.LoadFromMemory(Bytes(c.file)));
    EXPECT_FALSE(pack.IsLoaded());
    EXPECT_TRUE(pack.List("logos", ".png").empty());
    EXPECT_TRUE(pack.LoadImage("logos", "a.png").empty());
  }
  CImagePack pack;
  EXPECT_FALSE(pack.Load("/nonexistent/folder/pack.mpk"));
}

TEST(ImagePackTest, TenThousandEntriesAreAccepted) {
  std::string payload = ImagePackCount(10000);
  for (int i = 0; i < 10000; ++i)
    payload += ImagePackEntry("thumbs/" + std::to_string(i) + ".png", 0, 0);
  CImagePack pack;
  ASSERT_TRUE(pack.LoadFromMemory(Bytes(WrapImagePackPayload(payload))));
  EXPECT_EQ(pack.count(), 10000u);
  EXPECT_EQ(pack.List("thumbs", ".png").size(), 10000u);
}

TEST(ImagePackTest, AnEmptyPackLoadsButReadsAsNotLoaded) {
  CImagePack pack;
  EXPECT_TRUE(pack.LoadFromMemory(Bytes(WrapImagePackPayload(ImagePackCount(0)))));
  EXPECT_FALSE(pack.IsLoaded());
}

TEST(ImagePackTest, EntryRangesOutsideTheDataAreaGiveNoImage) {
  const std::string png = FlatPng(2, 2, 0xFF00FF00);
  const std::uint32_t n = static_cast<std::uint32_t>(png.size());
  struct Case {
    const char* name;
    std::uint32_t offset, size;
    bool decodes;
  } cases[] = {
      {"exact", 0, n, true},
      {"one byte past the end", 1, n, false},
      {"size one too many", 0, n + 1, false},
      // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, which would pass a
      // 32-bit check and read before the data.
      {"offset plus size wraps in 32 bits", 0xFFFFFFF0u, 0x20, false},
      {"offset far out", 0x80000000u, 4, false},
      {"size far out", 0, 0xFFFFFFFFu, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImagePack pack;
    ASSERT_TRUE(pack.LoadFromMemory(Bytes(WrapImagePackPayload(
        ImagePackCount(1) + ImagePackEntry("thumbs/x.png", c.offset, c.size) + png))));
    EXPECT_EQ(pack.LoadImage("thumbs", "x.png").empty(), !c.decodes);
  }
}

TEST(ImagePackTest, ANameFillingAllNinetySixBytesIsReadWithoutOverrun) {
  const std::string png = FlatPng(2, 2, 0xFFFF0000);
  const std::string longName = "logos/" + std::string(86, 'n') + ".png";  // 96 bytes
  ASSERT_EQ(longName.size(), 96u);
  // The entry's offset field follows the name directly: no zero byte ends it.
  std::string payload = ImagePackCount(1) + ImagePackEntry(longName, 0, png.size()) + png;
  CImagePack pack;
  ASSERT_TRUE(pack.LoadFromMemory(Bytes(WrapImagePackPayload(payload))));
  EXPECT_EQ(pack.EntryName(0), longName);
  EXPECT_EQ(pack.List("logos", ".png"), (std::vector<std::string>{longName.substr(6)}));
  EXPECT_FALSE(pack.LoadImage("logos", longName.substr(6)).empty());
}

TEST(ImagePackTest, CorruptImageBytesGiveNoImage) {
  CImagePack pack;
  const std::string png = FlatPng(8, 8, 0xFF123456);
  ASSERT_TRUE(pack.LoadFromMemory(Bytes(Pack(
      {{"logos/half.png", png.substr(0, png.size() / 2)}, {"logos/text.png", "not an image"}}))));
  EXPECT_TRUE(pack.LoadImage("logos", "half.png").empty());
  EXPECT_TRUE(pack.LoadImage("logos", "text.png").empty());
}

TEST(ImagePackWriterTest, RefusesNamesThatCannotBeStored) {
  std::string pack, error;
  struct Case {
    const char* label;
    std::string name;
  } cases[] = {{"empty", ""},
               {"96 bytes", std::string(96, 'a')},
               {"zero byte", std::string("logos/a\0b.png", 13)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(BuildImagePack({{c.name, "x"}}, 1, 2, &pack, &error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(BuildImagePack({{std::string(95, 'a'), "x"}}, 1, 2, &pack, &error));
  std::vector<ImagePackFile> tooMany(10001, ImagePackFile{"a", ""});
  EXPECT_FALSE(BuildImagePack(tooMany, 1, 2, &pack, &error));
}

}  // namespace
}  // namespace miren
