// The theme of the main window: logo, accent colour, background and gallery,
// from the image pack or from loose files under "launcher\". Nothing here
// reports an error: whatever cannot be found or decoded is simply left out.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/ini_document.h"
#include "platform/bitmap.h"
#include "theme/image_choice.h"
#include "theme/image_pack.h"

namespace miren {

inline constexpr std::string_view kImagePackPath = "Textures\\miren_launcher.mpk";
inline constexpr int kGalleryWidth = 420;
inline constexpr int kGalleryHeight = 190;
inline constexpr std::size_t kGallerySlots = 8;

// The launcher settings this reads: [Launcher] Theme and Background, and
// [Thumbs] Item1 to Item8 (index 0 is Item1).
struct ThemeSettings {
  std::string theme = "daily";
  std::string background = "daily";
  std::array<std::string, kGallerySlots> thumbs;
};

struct GalleryItem {
  platform::Bitmap thumbnail;  // 420 x 190, premultiplied
  std::string caption;
  std::string link;
};

// The window's theme record.
struct ThemeImages {
  platform::Bitmap logo;  // empty: none
  platform::Argb accentColor = 0xFF8C5AFF;
  platform::Bitmap background;  // empty: none
  std::string backgroundName;   // as listed, without its folder
  std::vector<GalleryItem> gallery;
};

// [Launcher] Theme and Background (default "daily") and [Thumbs] Item1 to
// Item8 (default empty) of the launcher settings document.
ThemeSettings ReadThemeSettings(const CIniDocument& settings);

// Splits a gallery value at '|' into image name, caption and link: runs of
// separators count as one and leading ones are skipped; each field trimmed.
std::array<std::string, 3> SplitGalleryValue(std::string_view value);

// Fills logo, accent colour, background and background name. `gameFolder`
// is the native game folder with its trailing separator. Uses `pack` when
// it is loaded or loads from "Textures\miren_launcher.mpk"; only when that
// fails are the loose folders used.
void LoadThemeImages(const std::string& gameFolder, const ThemeSettings& settings,
                     const ImageChoiceClock& clock, CImagePack& pack, ThemeImages* theme);

// Fills the gallery from the [Thumbs] values: each image from the pack when
// it holds it, else from "launcher\thumbs\", scaled to cover 420 x 190.
void LoadGallery(const std::string& gameFolder, const ThemeSettings& settings, CImagePack& pack,
                 ThemeImages* theme);

// The image scaled by max(420 / width, 190 / height) and centred in a
// 420 x 190 premultiplied bitmap, so that it covers it and the overflow is
// cut evenly.
platform::Bitmap MakeGalleryThumbnail(const platform::Bitmap& image);

}  // namespace miren
