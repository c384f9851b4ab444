// What Launcher.exe declares to Windows and shows in Explorer, read from its
// resources the way the system reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>

#include "common/build_settings.h"
#include "platform/bitmap.h"
#include "platform/win32/wide.h"

namespace miren {
namespace {

class LauncherResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(platform::WidePath(MIREN_LAUNCHER_PATH).c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // The bytes of one resource; empty when there is none.
  std::string Resource(WORD id, WORD type) const {
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return {};
    return std::string(static_cast<const char*>(bytes), SizeofResource(module_, found));
  }

  HMODULE module_ = nullptr;
};

TEST_F(LauncherResourcesTest, TheManifestDeclaresWhatACurrentWindowsProgramDeclares) {
  // 24 is the manifest type, 1 the manifest the loader applies to a program.
  const std::string manifest = Resource(1, 24);
  ASSERT_FALSE(manifest.empty());
  for (
      const char* declaration : {
          R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
          R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>)",
          R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)",
          R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)",
          R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
          R"(processorArchitecture="amd64")",
          // Windows 7, 8, 8.1, and 10 with 11.
          "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
          "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
      }) {
    EXPECT_NE(manifest.find(declaration), std::string::npos) << declaration;
  }
}

// One entry of an icon group resource (the file's directory entry, with the
// image's resource number in place of its file offset).
#pragma pack(push, 2)
struct GroupEntry {
  BYTE width;
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(LauncherResourcesTest, TheIconIsTheProductMarkAtEverySizeWindowsAsksFor) {
  // 14 is the icon group type; 128 the program's icon.
  const std::string group = Resource(128, 14);
  ASSERT_GE(group.size(), 6u);
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, 2);
  ASSERT_EQ(group.size(), 6 + count * sizeof(GroupEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    GroupEntry entry;
    std::memcpy(&entry, group.data() + 6 + i * sizeof(GroupEntry), sizeof entry);
    const int side = entry.width == 0 ? 256 : entry.width;
    sizes.insert(side);
    EXPECT_EQ(entry.bitCount, 32) << side;
    // The image: a bottom-up 32-bit picture after its header, twice as tall
    // as the icon (the colour rows, then the mask's).
    const std::string image = Resource(entry.id, 3);
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER) + side * side * 4u) << side;
    BITMAPINFOHEADER header;
    std::memcpy(&header, image.data(), sizeof header);
    EXPECT_EQ(header.biWidth, side);
    EXPECT_EQ(header.biHeight, 2 * side);
    auto pixel = [&](int x, int y) {
      platform::Argb value;
      std::memcpy(&value, image.data() + sizeof header + ((side - 1 - y) * side + x) * 4, 4);
      return value;
    };
    // The corner lies outside the circle; left of the letter the circle
    // shows the product's accent, lightened towards the top left.
    EXPECT_EQ(platform::AlphaOf(pixel(0, 0)), 0) << side;
    const platform::Argb body = pixel(side * 20 / 100, side * 45 / 100);
    EXPECT_EQ(platform::AlphaOf(body), 0xFF) << side;
    const platform::Argb accent = build_settings::kProductAccent;
    const bool redAboveBlue = platform::RedOf(accent) > platform::BlueOf(accent);
    EXPECT_EQ(platform::RedOf(body) > platform::BlueOf(body), redAboveBlue)
        << side << " " << std::hex << body;
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));
}

}  // namespace
}  // namespace miren
