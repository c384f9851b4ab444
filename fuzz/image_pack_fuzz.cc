// The image pack reader over arbitrary bytes: no crash and no overread,
// whatever the directory claims, and every image it hands out has a sane
// size. Inputs starting with 'P' are wrapped first (the rest becomes a
// payload scrambled as a packer would), so mutations reach the directory and
// the image bytes behind the scrambler.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/bitmap.h"
#include "theme/image_pack.h"
#include "theme/theme_fixtures.h"

namespace {

using miren::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (!input.empty() && input[0] == 'P') {
    input = miren::testing::WrapImagePackPayload(input.substr(1));
  }
  const std::vector<std::uint8_t> file(input.begin(), input.end());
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
