#include "theme/image_pack.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "gamefiles/packed_container.h"
#include "platform/files.h"
#include "platform/image_codec.h"

namespace miren {

namespace {

std::uint32_t ReadLittleEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

void CImagePack::Clear() {
  payload_.clear();
  payload_.shrink_to_fit();
  count_ = 0;
  dataStart_ = 0;
}

bool CImagePack::Load(const std::string& path) {
  Clear();
  std::string contents;
  if (!platform::ReadWholeFile(path, &contents)) return false;
  return LoadFromMemory(std::vector<std::uint8_t>(contents.begin(), contents.end()));
}

bool CImagePack::LoadFromMemory(std::vector<std::uint8_t> file) {
  Clear();
  if (file.size() < kImagePackHeaderSize + 4 || std::memcmp(file.data(), "QZPK", 4) != 0 ||
      ReadLittleEndian32(file.data() + 4) != kImagePackVersion) {
    return false;
  }
  const std::uint32_t parameter1 = ReadLittleEndian32(file.data() + 8);
  const std::uint32_t parameter2 = ReadLittleEndian32(file.data() + 12);
  file.erase(file.begin(), file.begin() + kImagePackHeaderSize);
  Scramble(file.data(), file.size(), parameter1, parameter2);
  const std::uint32_t count = ReadLittleEndian32(file.data());
  if (count > kImagePackMaxEntries ||
      file.size() < 4 + kImagePackEntrySize * static_cast<std::size_t>(count)) {
    return false;
  }
  payload_ = std::move(file);
  count_ = count;
  dataStart_ = 4 + kImagePackEntrySize * static_cast<std::size_t>(count);
  return true;
}

std::string_view CImagePack::EntryName(std::uint32_t index) const {
  if (index >= count_) return {};
  const char* name =
      reinterpret_cast<const char*>(payload_.data() + 4 + kImagePackEntrySize * index);
  // A name may fill all 96 bytes without a terminating zero.
  return std::string_view(name, strnlen(name, kImagePackNameSize));
}

std::vector<std::string> CImagePack::List(std::string_view folder,
                                          std::string_view extension) const {
  const std::string prefix = std::string(folder) + "/";
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < count_; ++i) {
    std::string_view name = EntryName(i);
    if (StartsWithIgnoreCaseAscii(name, prefix) && EndsWithIgnoreCaseAscii(name, extension)) {
      names.emplace_back(name.substr(prefix.size()));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

platform::Bitmap CImagePack::LoadImage(std::string_view folder, std::string_view name) const {
  const std::string full = std::string(folder) + "/" + std::string(name);
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (!EqualsIgnoreCaseAscii(EntryName(i), full)) continue;
    const std::uint8_t* entry = payload_.data() + 4 + kImagePackEntrySize * i;
    const std::uint64_t offset = ReadLittleEndian32(entry + kImagePackNameSize);
    const std::uint64_t size = ReadLittleEndian32(entry + kImagePackNameSize + 4);
    // In 64 bits, so offset + size cannot wrap around to a small value.
    const std::uint64_t dataLength = payload_.size() - dataStart_;
    if (offset + size > dataLength) return {};
    platform::Bitmap image;
    std::string error;
    if (!platform::DecodeImage(payload_.data() + dataStart_ + offset,
                               static_cast<std::size_t>(size), &image, &error)) {
      return {};
    }
    return image;
  }
  return {};
}

}  // namespace miren
