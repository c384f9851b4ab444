// Image files: PNG and JPEG decoding from memory or from a file, PNG
// encoding. Decoded images are straight-alpha ARGB bitmaps that own their
// pixels, whatever buffer they came from. Every call keeps its decoder state
// to itself, so workers may decode at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"

namespace miren::platform {

// Recognises the format by its signature. False (with `image` empty and a
// reason in `error`) for unknown, corrupt or truncated data and for images
// above the bitmap limits.
bool DecodeImage(const std::uint8_t* data, std::size_t size, Bitmap* image, std::string* error);
bool DecodeImageFile(const std::string& path, Bitmap* image, std::string* error);

// The bitmap as a PNG file with an alpha channel.
bool EncodePng(const Bitmap& image, std::string* png, std::string* error);
// Writes the PNG to `path`, replacing the file; false when the bitmap is
// empty, the folder does not exist or the file cannot be written.
bool SavePngFile(const Bitmap& image, const std::string& path, std::string* error);

}  // namespace miren::platform
