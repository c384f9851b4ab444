#include "gamefiles/packed_container.h"

#include <cstring>
#include <utility>

#include "common/build_settings.h"
#include "platform/file_stream.h"
#include "platform/zstd_frame.h"

namespace miren {
namespace {

constexpr std::uint64_t kLargestFile = 2147483646;
constexpr std::uint32_t kLargestCompressedLength = 2147483646;
constexpr int kDroppedKeystream = 768;

// A zstd block produces at most 128 KiB and takes at least 4 bytes of the
// frame, so no honest payload declares more than this.
constexpr std::uint64_t kMostContentPerPayloadByte = 131072 / 4;

std::uint32_t ReadLittleEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

bool Refuse(std::vector<std::uint8_t>* data) {
  data->clear();
  return false;
}

}  // namespace

// The size is tested first, so memcmp never reads past a shorter buffer.
bool HasContainerMagic(const std::uint8_t* bytes, std::size_t size) {
  return size >= 4 && (std::memcmp(bytes, "QZT1", 4) == 0 || std::memcmp(bytes, "QZT2", 4) == 0);
}

bool IsRegularFile(const std::string& path) {
  // Opening for reading follows links and refuses everything but a regular file.
  platform::FileStream file;
  return file.Open(path, platform::FileStream::Mode::kRead);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* data) {
  data->clear();
  platform::FileStream file;
  if (!file.Open(path, platform::FileStream::Mode::kRead)) return false;
  std::uint64_t size = 0;
  if (!file.Size(&size) || size > kLargestFile) return false;
  data->resize(static_cast<std::size_t>(size));
  // A file that delivers fewer bytes than its size promised counts as a failure, not as a shorter
  // file.
  if (size > 0 && file.Read(data->data(), data->size()) != data->size()) return Refuse(data);
  file.Close();
  return Unpack(data);
}

bool Unpack(std::vector<std::uint8_t>* data) {
  if (data->size() < kContainerHeaderSize || !HasContainerMagic(data->data(), data->size())) {
    return true;
  }
  const bool compressed = (*data)[3] == '2';
  const std::uint32_t length = ReadLittleEndian32(data->data() + 4);
  const std::uint32_t parameter1 = ReadLittleEndian32(data->data() + 8);
  const std::uint32_t parameter2 = ReadLittleEndian32(data->data() + 12);
  const std::size_t payloadSize = data->size() - kContainerHeaderSize;

  if (!compressed) {
    if (length != payloadSize) return Refuse(data);
    data->erase(data->begin(), data->begin() + kContainerHeaderSize);
    if (length != 0) Scramble(data->data(), data->size(), parameter1, parameter2);
    return true;
  }

  if (payloadSize == 0 || length > kLargestCompressedLength) return Refuse(data);
  std::uint8_t* payload = data->data() + kContainerHeaderSize;
  Scramble(payload, payloadSize, parameter1, parameter2);
  const std::optional<std::uint64_t> contentSize =
      platform::ZstdFrameContentSize(payload, payloadSize);
  if (!contentSize || *contentSize != length) return Refuse(data);
  if (length == 0) {
    data->clear();
    return true;
  }
  if (length > payloadSize * kMostContentPerPayloadByte) return Refuse(data);
  // The header's length is only a claim: the output grows with what the
  // frame really produces, and stops one byte past the claim.
  std::vector<std::uint8_t> content;
  if (!platform::ZstdDecompressUpTo(payload, payloadSize, length, &content) ||
      content.size() != length) {
    return Refuse(data);
  }
  *data = std::move(content);
  return true;
}

// The 24-byte key is 16 fixed bytes followed by both parameters, low byte first. The keystream
// restarts with every call, so a payload has to be processed in one piece.
void Scramble(std::uint8_t* bytes, std::size_t length, std::uint32_t parameter1,
              std::uint32_t parameter2) {
  std::uint8_t key[24];
  std::memcpy(key, build_settings::kContainerScramblerKey, 16);
  for (int i = 0; i < 4; ++i) {
    key[16 + i] = static_cast<std::uint8_t>(parameter1 >> (8 * i));
    key[20 + i] = static_cast<std::uint8_t>(parameter2 >> (8 * i));
  }
  std::uint8_t state[256];
  for (int i = 0; i < 256; ++i) state[i] = static_cast<std::uint8_t>(i);
  std::uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + state[i] + key[i % 24]);
    std::swap(state[i], state[j]);
  }
  // The key lives only for the schedule; volatile keeps the wipe in.
  volatile std::uint8_t* wipe = key;
  for (std::size_t i = 0; i < sizeof key; ++i) wipe[i] = 0;

  std::uint8_t i = 0;
  j = 0;
  auto next = [&] {
    i = static_cast<std::uint8_t>(i + 1);
    j = static_cast<std::uint8_t>(j + state[i]);
    std::swap(state[i], state[j]);
    return state[static_cast<std::uint8_t>(state[i] + state[j])];
  };
  for (int n = 0; n < kDroppedKeystream; ++n) next();
  for (std::size_t n = 0; n < length; ++n) bytes[n] ^= next();
}

}  // namespace miren
