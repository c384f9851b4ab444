// The image pack reader over arbitrary bytes: no crash and no overread,
// whatever the directory claims, and every image it hands out has a sane
// size. Inputs starting with 'P' are wrapped first (the rest becomes a
// payload scrambled as a packer would), so mutations reach the directory and
// the image bytes behind the scrambler.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gamefiles/packed_container.h"
#include "platform/bitmap.h"
#include "theme/image_pack.h"

namespace {

using miren::fuzz::Check;

std::vector<std::uint8_t> WrapPayload(const std::uint8_t* data, size_t size) {
  std::vector<std::uint8_t> file = {'Q', 'Z', 'P', 'K', 1, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0};
  std::vector<std::uint8_t> payload(data, data + size);
  miren::Scramble(payload.data(), payload.size(), 7, 9);
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::vector<std::uint8_t> file = size >= 1 && data[0] == 'P'
                                       ? WrapPayload(data + 1, size - 1)
                                       : std::vector<std::uint8_t>(data, data + size);
  miren::CImagePack pack;
  const bool loaded = pack.LoadFromMemory(file);
  if (!loaded) Check(!pack.IsLoaded() && pack.count() == 0);
  std::size_t listed = 0;
  for (const char* folder : {"logos", "backgrounds", "thumbs"}) {
    for (const std::string& name : pack.List(folder, "")) {
      ++listed;
      miren::platform::Bitmap image = pack.LoadImage(folder, name);
      if (!image.empty()) {
        Check(miren::platform::Bitmap::IsValidSize(image.width(), image.height()));
      }
    }
  }
  Check(listed <= pack.count());
  for (std::uint32_t i = 0; i < pack.count(); ++i) Check(pack.EntryName(i).size() <= 96);
  return 0;
}
