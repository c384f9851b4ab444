#include "patch/part_record.h"

#include <unordered_set>
#include <vector>

#include "common/text.h"
#include "patch/prune.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace miren {
namespace {

// The file a recorded ".part" belongs to, lower-cased; empty when the line
// is not the ".part" of a path a manifest could list.
std::string OwnerOf(std::string_view line) {
  const std::string_view suffix = kPartSuffix;
  if (line.size() <= suffix.size() ||
      !EqualsIgnoreCaseAscii(line.substr(line.size() - suffix.size()), suffix) ||
      !IsStorableFilePath(line)) {
    return {};
  }
  return LowerAscii(line.substr(0, line.size() - suffix.size()));
}

std::vector<std::string> ReadRecord(std::string_view gameFolder) {
  std::string text;
  std::vector<std::string> lines;
  if (!platform::ReadWholeFile(platform::NativePath(gameFolder, kPartRecordFile), &text)) {
    return lines;
  }
  std::unordered_set<std::string> seen;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (!line.empty() && seen.insert(line).second) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

PartRecord::PartRecord(std::string_view gameFolder)
    : path_(platform::NativePath(gameFolder, kPartRecordFile)) {}

void PartRecord::Add(std::string_view relativePartPath) {
  const std::string line = std::string(relativePartPath) + "\r\n";
  std::lock_guard<std::mutex> lock(mutex_);
  if (!stream_.isOpen() && !stream_.Open(path_, platform::FileStream::Mode::kAppend)) return;
  stream_.Write(line.data(), line.size());
}

void RemoveUnneededParts(std::string_view gameFolder, const PatchManifest& manifest, bool allDone) {
  const std::vector<std::string> recorded = ReadRecord(gameFolder);
  if (recorded.empty()) {
    platform::DeleteFile(platform::NativePath(gameFolder, kPartRecordFile));
    return;
  }
  std::string kept;
  for (const std::string& line : recorded) {
    const std::string owner = OwnerOf(line);
    if (owner.empty()) continue;
    // Most are gone already: renamed onto their file. Links are never ours.
    const std::string native = platform::NativePath(gameFolder, line);
    if (!platform::IsPlainFile(native) || CrossesLink(gameFolder, line)) continue;
    if (allDone || manifest.files.FindWithoutCase(owner) == ManifestFileList::npos) {
      if (platform::DeleteFile(native)) continue;
    }
    kept += line + "\r\n";
  }
  const std::string record = platform::NativePath(gameFolder, kPartRecordFile);
  if (kept.empty()) {
    platform::DeleteFile(record);
  } else {
    platform::ReplaceFileWhole(record, kept);
  }
}

}  // namespace miren
