// The file forms of the image calls, the same on every target.
#include "platform/image_codec.h"

#include "platform/files.h"

namespace miren::platform {

// The image is emptied before the file is read, so a failed read cannot leave an older picture in
// it.
bool DecodeImageFile(const std::string& path, Bitmap* image, std::string* error) {
  *image = Bitmap();
  std::string contents;
  if (!ReadWholeFile(path, &contents)) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  return DecodeImage(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size(), image,
                     error);
}

bool SavePngFile(const Bitmap& image, const std::string& path, std::string* error) {
  std::string png;
  // Encoding comes before the file is touched, so a bitmap that cannot be encoded leaves an
  // existing file as it was.
  if (!EncodePng(image, &png, error)) return false;
  if (!WriteWholeFile(path, png)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace miren::platform
