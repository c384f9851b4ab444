#include "tools/format_writers.h"

#include "common/build_settings.h"
#include "gamefiles/packed_container.h"
#include "gamefiles/rijndael.h"
#include "platform/zstd_compress.h"

namespace miren::tools {
namespace {

void AppendLittleEndian32(std::string* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

ScramblerParameters ParametersFor(std::string_view content) {
  // FNV-1a: cheap, and any change of the content changes both halves.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : content) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 1099511628211ULL;
  }
  return {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(hash >> 32)};
}

bool BuildContainer(std::string_view content, ContainerKind kind, int zstdLevel,
                    std::string* container, std::string* error) {
  container->clear();
  if (content.size() > kMaxContainerContent) {
    *error = "too large for a packed container (the launcher reads at most 2 GiB)";
    return false;
  }
  std::string payload;
  if (kind == ContainerKind::kStored) {
    payload.assign(content);
  } else {
    std::optional<std::string> frame = platform::ZstdCompress(content, zstdLevel);
    if (!frame) {
      *error = "zstd compression failed";
      return false;
    }
    payload = std::move(*frame);
  }
  const ScramblerParameters parameters = ParametersFor(content);
  Scramble(reinterpret_cast<std::uint8_t*>(payload.data()), payload.size(), parameters.first,
           parameters.second);
  container->assign(kind == ContainerKind::kStored ? "QZT1" : "QZT2");
  AppendLittleEndian32(container, static_cast<std::uint32_t>(content.size()));
  AppendLittleEndian32(container, parameters.first);
  AppendLittleEndian32(container, parameters.second);
  *container += payload;
  // Content that zstd cannot shrink comes out a little larger than it went in.
  if (container->size() > kMaxContainerContent + kContainerHeaderSize) {
    container->clear();
    *error = "too large for a packed container (the launcher reads at most 2 GiB)";
    return false;
  }
  return true;
}

std::string EncryptTextFile(int version, std::string_view text) {
  std::string file;
  AppendLittleEndian32(&file, static_cast<std::uint32_t>(version));
  if (text.empty()) return file;
  const std::string_view key = build_settings::kTextFileKeys[version - 1];
  const int keyLength = static_cast<int>(key.size());
  CRijndael cipher;
  cipher.SetKey(version, key.data(), keyLength, nullptr, keyLength, 16, CRijndael::kModeEcb,
                CRijndael::kPadZeros);
  std::string encrypted(cipher.PaddedLength(text.size()), '\0');
  cipher.EncryptPadded(text.data(), encrypted.data(), text.size());
  return file + encrypted;
}

std::optional<int> EncryptionVersionOf(std::string_view bytes) {
  if (bytes.size() < 4) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
  if (value < static_cast<std::uint32_t>(build_settings::kFirstTextFileVersion) ||
      value > static_cast<std::uint32_t>(build_settings::kLastTextFileVersion)) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace miren::tools
