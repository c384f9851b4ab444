#include "ui/main/icon_file.h"

namespace miren {
namespace {

void PutLe(std::string* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One entry's picture: an upside-down 32-bit bitmap of twice the height (the
// colour rows, then the one-bit mask rows, which the alpha makes moot).
std::string IconPicture(const platform::Bitmap& image) {
  const platform::Bitmap straight = image.ConvertedTo(platform::PixelFormat::kArgb);
  const int width = straight.width();
  const int height = straight.height();
  const int maskStride = ((width + 31) / 32) * 4;
  std::string out;
  PutLe(&out, 40, 4);  // header size
  PutLe(&out, static_cast<std::uint32_t>(width), 4);
  PutLe(&out, static_cast<std::uint32_t>(height * 2), 4);
  PutLe(&out, 1, 2);   // planes
  PutLe(&out, 32, 2);  // bits per pixel
  PutLe(&out, 0, 4);   // no compression
  PutLe(&out, static_cast<std::uint32_t>(width * height * 4 + maskStride * height), 4);
  PutLe(&out, 0, 4);
  PutLe(&out, 0, 4);
  PutLe(&out, 0, 4);
  PutLe(&out, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    const std::uint32_t* row = straight.row(y);
    for (int x = 0; x < width; ++x) PutLe(&out, row[x], 4);  // B, G, R, A bytes
  }
  out.append(static_cast<size_t>(maskStride) * height, '\0');
  return out;
}

}  // namespace

std::string IconFileBytes(const std::vector<platform::Bitmap>& images) {
  std::vector<std::string> pictures;
  for (const platform::Bitmap& image : images) {
    if (image.empty() || image.width() > 256 || image.height() > 256) return {};
    pictures.push_back(IconPicture(image));
  }
  std::string out;
  PutLe(&out, 0, 2);  // reserved
  PutLe(&out, 1, 2);  // an icon, not a cursor
  PutLe(&out, static_cast<std::uint32_t>(images.size()), 2);
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // 256 is written as 0.
    out.push_back(static_cast<char>(images[i].width() & 0xFF));
    out.push_back(static_cast<char>(images[i].height() & 0xFF));
    PutLe(&out, 0, 2);   // no palette, reserved
    PutLe(&out, 1, 2);   // planes
    PutLe(&out, 32, 2);  // bits per pixel
    PutLe(&out, static_cast<std::uint32_t>(pictures[i].size()), 4);
    PutLe(&out, offset, 4);
    offset += static_cast<std::uint32_t>(pictures[i].size());
  }
  for (const std::string& picture : pictures) out += picture;
  return out;
}

}  // namespace miren
