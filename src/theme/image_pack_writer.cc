#include "theme/image_pack_writer.h"

#include <limits>

#include "gamefiles/packed_container.h"
#include "theme/image_pack.h"

namespace miren {

namespace {

void AppendLittleEndian32(std::string* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

bool BuildImagePack(const std::vector<ImagePackFile>& files, std::uint32_t parameter1,
                    std::uint32_t parameter2, std::string* pack, std::string* error) {
  pack->clear();
  if (files.size() > kImagePackMaxEntries) return Fail(error, "more than 10000 images");
  std::string directory;
  std::string data;
  for (const ImagePackFile& file : files) {
    if (file.name.empty() || file.name.size() >= kImagePackNameSize ||
        file.name.find('\0') != std::string::npos) {
      return Fail(error, "image name must be 1 to 95 bytes without zero bytes: " + file.name);
    }
    if (data.size() + file.bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
      return Fail(error, "images too large for one pack");
    }
    std::string name = file.name;
    name.resize(kImagePackNameSize, '\0');
    directory += name;
    AppendLittleEndian32(&directory, static_cast<std::uint32_t>(data.size()));
    AppendLittleEndian32(&directory, static_cast<std::uint32_t>(file.bytes.size()));
    data += file.bytes;
  }
  std::string payload;
  AppendLittleEndian32(&payload, static_cast<std::uint32_t>(files.size()));
  payload += directory;
  payload += data;
  Scramble(reinterpret_cast<std::uint8_t*>(payload.data()), payload.size(), parameter1, parameter2);
  pack->assign("QZPK");
  AppendLittleEndian32(pack, kImagePackVersion);
  AppendLittleEndian32(pack, parameter1);
  AppendLittleEndian32(pack, parameter2);
  *pack += payload;
  return true;
}

}  // namespace miren
