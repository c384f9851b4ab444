#include "theme/theme_images.h"

#include <algorithm>
#include <memory>
#include <string>

#include "common/text.h"
#include "platform/canvas.h"
#include "platform/image_codec.h"
#include "platform/paths.h"
#include "theme/image_files.h"

namespace miren {

namespace {

// "launcher\<folder>\<name>" in the game folder; without a name, the folder
// itself with its trailing separator.
std::string LoosePath(const std::string& gameFolder, std::string_view folder,
                      std::string_view name = {}) {
  std::string relative = "launcher\\";
  relative += folder;
  relative += '\\';
  relative += name;
  return platform::NativePath(gameFolder, relative);
}

platform::Bitmap DecodeLooseFile(const std::string& gameFolder, std::string_view folder,
                                 const std::string& name) {
  platform::Bitmap image;
  std::string error;
  platform::DecodeImageFile(LoosePath(gameFolder, folder, name), &image, &error);
  return image;
}

bool EnsurePack(const std::string& gameFolder, CImagePack& pack) {
  return pack.IsLoaded() || pack.Load(platform::NativePath(gameFolder, kImagePackPath));
}

}  // namespace

ThemeSettings ReadThemeSettings(const CIniDocument& settings) {
  ThemeSettings theme;
  theme.theme = settings.GetString("Launcher", "Theme", "daily");
  theme.background = settings.GetString("Launcher", "Background", "daily");
  for (std::size_t n = 1; n <= kGallerySlots; ++n) {
    theme.thumbs[n - 1] = settings.GetString("Thumbs", "Item" + std::to_string(n), "");
  }
  return theme;
}

std::array<std::string, 3> SplitGalleryValue(std::string_view value) {
  std::array<std::string, 3> fields;
  std::size_t field = 0;
  std::size_t i = 0;
  while (field < fields.size()) {
    while (i < value.size() && value[i] == '|') ++i;
    if (i >= value.size()) break;
    std::size_t end = value.find('|', i);
    if (end == std::string_view::npos) end = value.size();
    fields[field++] = std::string(TrimSpace(value.substr(i, end - i)));
    i = end;
  }
  return fields;
}

void LoadThemeImages(const std::string& gameFolder, const ThemeSettings& settings,
                     const ImageChoiceClock& clock, CImagePack& pack, ThemeImages* theme) {
  const bool usePack = EnsurePack(gameFolder, pack);
  auto load = [&](std::string_view folder, const std::string& name) {
    return usePack ? pack.LoadImage(folder, name) : DecodeLooseFile(gameFolder, folder, name);
  };

  const std::vector<std::string> logos =
      usePack ? pack.List("logos", ".png")
              : FindImageFiles(LoosePath(gameFolder, "logos"), "*.png");
  if (!logos.empty()) {
    const std::size_t i = ChooseImageIndex(settings.theme, logos.size(), 0, clock);
    platform::Bitmap logo = load("logos", logos[i]);
    if (!logo.empty()) {
      theme->accentColor = AccentColorFromLogo(logo, theme->accentColor);
      theme->logo = std::move(logo);
    }
  }

  std::vector<std::string> backgrounds;
  struct Kind {
    const char* extension;
    const char* pattern;
  };
  for (const Kind& kind : {Kind{".jpg", "*.jpg"}, Kind{".png", "*.png"}}) {
    std::vector<std::string> found =
        usePack ? pack.List("backgrounds", kind.extension)
                : FindImageFiles(LoosePath(gameFolder, "backgrounds"), kind.pattern);
    backgrounds.insert(backgrounds.end(), found.begin(), found.end());
  }
  if (!backgrounds.empty()) {
    const std::size_t i = ChooseImageIndex(settings.background, backgrounds.size(), 3, clock);
    platform::Bitmap background = load("backgrounds", backgrounds[i]);
    if (!background.empty()) {
      theme->background = std::move(background);
      theme->backgroundName = backgrounds[i];
    }
  }
}

platform::Bitmap MakeGalleryThumbnail(const platform::Bitmap& image) {
  platform::Bitmap thumbnail(kGalleryWidth, kGalleryHeight,
                             platform::PixelFormat::kPremultipliedArgb);
  if (image.empty()) return thumbnail;
  {
    // The canvas holds on to `thumbnail`, so it goes before the bitmap is returned.
    std::unique_ptr<platform::Canvas> canvas = platform::CreateBitmapCanvas(&thumbnail);
    if (!canvas) return {};
    canvas->SetInterpolationMode(platform::InterpolationMode::kHighQualityBicubic);
    canvas->SetPixelOffsetMode(platform::PixelOffsetMode::kHalf);
    const float scale = std::max(static_cast<float>(kGalleryWidth) / image.width(),
                                 static_cast<float>(kGalleryHeight) / image.height());
    const float width = image.width() * scale;
    const float height = image.height() * scale;
    canvas->DrawBitmap(image, platform::RectF{(kGalleryWidth - width) / 2,
                                              (kGalleryHeight - height) / 2, width, height});
    canvas->Flush();
  }
  return thumbnail;
}

void LoadGallery(const std::string& gameFolder, const ThemeSettings& settings, CImagePack& pack,
                 ThemeImages* theme) {
  const bool usePack = EnsurePack(gameFolder, pack);
  for (const std::string& value : settings.thumbs) {
    if (value.empty()) continue;
    std::array<std::string, 3> fields = SplitGalleryValue(value);
    if (fields[0].empty()) continue;
    platform::Bitmap image;
    if (usePack) image = pack.LoadImage("thumbs", fields[0]);
    if (image.empty()) image = DecodeLooseFile(gameFolder, "thumbs", fields[0]);
    if (image.empty()) continue;
    theme->gallery.push_back(
        GalleryItem{MakeGalleryThumbnail(image), std::move(fields[1]), std::move(fields[2])});
  }
}

}  // namespace miren
