#include "patch/delta/store_layout.h"

namespace miren::delta {

std::string ChunkStorePath(std::string_view sha256Hex, bool compressed) {
  return std::string(kStoreFolder) + "/chunks/" + std::string(sha256Hex.substr(0, 2)) + "/" +
         std::string(sha256Hex) + (compressed ? ".zst" : ".raw");
}

std::string DictionaryFrameStorePath(std::string_view sha256Hex,
                                     const platform::Sha256Digest& dictionary) {
  return std::string(kStoreFolder) + "/chunks/" + std::string(sha256Hex.substr(0, 2)) + "/" +
         std::string(sha256Hex) + "." + platform::Sha256Hex(dictionary).substr(0, 16) + ".zst";
}

std::string ChunkStorePath(const ChunkEntry& chunk, const IndexDictionary& dictionary) {
  const std::string hex = platform::Sha256Hex(chunk.sha256);
  if (chunk.withDictionary) return DictionaryFrameStorePath(hex, dictionary.sha256);
  return ChunkStorePath(hex, chunk.compressed());
}

std::string DictionaryStorePath(std::string_view sha256Hex) {
  return std::string(kStoreFolder) + "/dictionaries/" + std::string(sha256Hex) + ".dict";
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
