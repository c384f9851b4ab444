// clang-format off
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <vector>

#include "tests/support/jpeg_fixture.h"

namespace miren::testing {

using platform::Argb;
using platform::BlueOf;
using platform::GreenOf;
using platform::RedOf;

// libjpeg's encoder, baseline.
std::string MakeJpeg(int w, int h, Argb top, Argb bottom) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error manager must be in place before jpeg_create_compress, which can already report
  // errors. The standard one ends the whole process on a fatal error.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer and enlarges it as needed; the caller has to free it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. They also set a quality,
  // so jpeg_set_quality must follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * 3);
  while (info.next_scanline < info.image_height) {
    // An odd height gives the extra row to the bottom: with h = 5, rows 0 and 1 are top and rows 2
    // to 4 bottom.
    Argb c = info.next_scanline < info.image_height / 2 ? top : bottom;
    for (int x = 0; x < w; ++x) {
      row[x * 3] = RedOf(c);
      row[x * 3 + 1] = GreenOf(c);
      row[x * 3 + 2] = BlueOf(c);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // buffer and size are final only after jpeg_finish_compress.
  std::string result(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return result;
}

}  // namespace miren::testing
