// The theme image pack "Textures\miren_launcher.mpk": a 16-byte header
// ("QZPK", version 1, two scrambler parameters) and a scrambled payload made
// of an entry count, a directory of 104-byte entries and the image bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"

namespace miren {

inline constexpr std::size_t kImagePackHeaderSize = 16;
inline constexpr std::size_t kImagePackEntrySize = 104;
inline constexpr std::size_t kImagePackNameSize = 96;
inline constexpr std::uint32_t kImagePackMaxEntries = 10000;
inline constexpr std::uint32_t kImagePackVersion = 1;

class CImagePack {
 public:
  // Reads and unscrambles a pack file (a native path). On false the pack is
  // empty.
  bool Load(const std::string& path);
  // The same for the bytes of a whole pack file.
  bool LoadFromMemory(std::vector<std::uint8_t> file);

  // False also for a valid pack without entries.
  bool IsLoaded() const { return count_ > 0; }
  std::uint32_t count() const { return count_; }

  // Names under folder + "/" ending in `extension` (both compared ignoring
  // case), without the folder prefix, sorted byte-wise.
  std::vector<std::string> List(std::string_view folder, std::string_view extension) const;

  // The decoded image named folder + "/" + name (ignoring case), as a
  // straight-alpha bitmap that owns its pixels; empty when there is no such
  // entry, its bytes lie outside the data area or they do not decode.
  platform::Bitmap LoadImage(std::string_view folder, std::string_view name) const;

  // The name of entry i (i below count()): at most 96 bytes, up to the first
  // zero byte.
  std::string_view EntryName(std::uint32_t index) const;

 private:
  void Clear();

  std::vector<std::uint8_t> payload_;
  std::uint32_t count_ = 0;
  std::size_t dataStart_ = 0;
};

}  // namespace miren
