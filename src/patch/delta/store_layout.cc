#include "patch/delta/store_layout.h"

namespace miren::delta {

std::string ChunkStorePath(std::string_view sha256Hex, bool compressed) {
  return std::string(kStoreFolder) + "/chunks/" + std::string(sha256Hex.substr(0, 2)) + "/" +
         std::string(sha256Hex) + (compressed ? ".zst" : ".raw");
}

std::string ChunkStorePath(const ChunkEntry& chunk) {
  return ChunkStorePath(platform::Sha256Hex(chunk.sha256), chunk.compressed());
}

std::string IndexStorePath(std::string_view sha256Hex) {
  return std::string(kStoreFolder) + "/indexes/" + std::string(sha256Hex) + ".idx";
}

std::string StorePathForNative(std::string_view storePath) {
  std::string path(storePath);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string PartStorePath(std::string_view sha256Hex) {
  return std::string(kStoreFolder) + "/parts/" + std::string(sha256Hex.substr(0, 2)) + "/" +
         std::string(sha256Hex) + ".part";
}

bool IsInStore(std::string_view relativePath) {
  const std::string_view folder = kStoreFolder;
  if (relativePath.size() < folder.size() || relativePath.substr(0, folder.size()) != folder) {
    return false;
  }
  return relativePath.size() == folder.size() || relativePath[folder.size()] == '/' ||
         relativePath[folder.size()] == '\\';
}

}  // namespace miren::delta
