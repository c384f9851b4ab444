#include "tools/release/served_file_cache.h"

#include <charconv>
#include <set>
#include <string_view>

#include "platform/files.h"
#include "platform/paths.h"

namespace miren::tools {
namespace {

bool ReadNumber(std::string_view* rest, std::uint64_t* value) {
  const size_t blank = rest->find(' ');
  if (blank == std::string_view::npos) return false;
  const auto [end, problem] = std::from_chars(rest->data(), rest->data() + blank, *value);
  if (problem != std::errc() || end != rest->data() + blank) return false;
  rest->remove_prefix(blank + 1);
  return true;
}

}  // namespace

ServedFileCache LoadServedFileCache(const std::string& path) {
  ServedFileCache cache;
  std::string text;
  if (!platform::ReadWholeFile(path, &text)) return cache;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ServedFileFacts facts;
    const size_t blank = line.find(' ');
    if (blank != 32) continue;
    facts.md5 = std::string(line.substr(0, 32));
    line.remove_prefix(33);
    if (!ReadNumber(&line, &facts.size) || !ReadNumber(&line, &facts.lastWriteTime) ||
        line.empty()) {
      continue;
    }
    cache[std::string(line)] = facts;
  }
  return cache;
}

bool SaveServedFileCache(const std::string& path, const std::string& webRoot,
                         const PatchManifest& manifest) {
  std::string text;
  std::set<std::string> written;
  for (const ManifestFile& file : manifest.files) {
    if (!written.insert(file.path).second) continue;
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(platform::NativePath(webRoot, file.path), &attributes) ||
        attributes.isFolder || attributes.isReparsePoint || attributes.size != file.size) {
      continue;
    }
    text += std::string(file.md5) + " " + std::to_string(file.size) + " " +
            std::to_string(attributes.lastWriteTime) + " " + file.path + "\n";
  }
  return platform::ReplaceFileWhole(path, text);
}

bool CacheVouchesFor(const ServedFileCache& cache, const ManifestFile& file,
                     const std::string& nativePath) {
  const auto it = cache.find(file.path);
  if (it == cache.end() || it->second.md5 != std::string_view(file.md5) ||
      it->second.size != file.size) {
    return false;
  }
  platform::FileAttributes attributes;
  return platform::GetFileAttributes(nativePath, &attributes) && !attributes.isFolder &&
         !attributes.isReparsePoint && !attributes.isSpecial && attributes.size == file.size &&
         attributes.lastWriteTime == it->second.lastWriteTime;
}

}  // namespace miren::tools
