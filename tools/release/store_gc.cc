#include "tools/release/store_gc.h"

#include <algorithm>
#include <set>

#include "patch/delta/chunk_index.h"
#include "patch/delta/store_layout.h"
#include "patch/manifest.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_error.h"
#include "tools/output/output_text.h"
#include "tools/release/delta_store.h"
#include "tools/release/native_folder.h"

namespace miren::tools {
namespace {

std::string StoreFolder(const std::string& root, const std::string& sub) {
  return platform::NativePath(root,
                              std::string(delta::kStoreFolder) + (sub.empty() ? "" : "\\" + sub));
}

// The index names the last `keep` records list, and which records are older.
bool ReadRecords(const std::string& root, std::int32_t keep, std::set<std::string>* indexes,
                 std::vector<std::string>* older, std::size_t* kept, std::string* error) {
  const std::string folder = StoreFolder(root, "releases");
  std::vector<platform::FolderEntry> entries;
  platform::FileAttributes attributes;
  if (!platform::GetFileAttributes(folder, &attributes)) return true;  // nothing published yet
  if (!platform::ListFolder(folder, &entries)) {
    *error = CannotReadFolder(folder);
    return false;
  }
  std::vector<std::string> names;
  for (const platform::FolderEntry& entry : entries) {
    if (!entry.attributes.isFolder && entry.name.size() == 12 && entry.name.ends_with(".txt")) {
      names.push_back(entry.name);
    }
  }
  std::sort(names.begin(), names.end());
  const std::size_t first = names.size() > static_cast<std::size_t>(keep) ? names.size() - keep : 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string path = folder + platform::kNativeSeparator + names[i];
    if (i < first) {
      older->push_back(path);
      continue;
    }
    std::string text;
    if (!platform::ReadWholeFile(path, &text)) {
      *error = CannotRead(path);
      return false;
    }
    for (std::size_t at = text.find("index "); at != std::string::npos;
         at = text.find("index ", at + 1)) {
      indexes->insert(text.substr(at + 6, 64));
    }
  }
  *kept = names.size() - first;
  return true;
}

// Deletes what `keep` lacks in one store folder (files only, recursively).
void Sweep(const std::string& folder, const std::set<std::string>& keep, GcResult* result,
           std::size_t* deleted) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, &entries)) return;
  for (const platform::FolderEntry& entry : entries) {
    const std::string path = folder + platform::kNativeSeparator + entry.name;
    if (entry.attributes.isFolder) {
      Sweep(path, keep, result, deleted);
      platform::RemoveFolder(path);  // only when it is empty now
      continue;
    }
    if (keep.contains(entry.name)) continue;
    if (platform::DeleteFile(path)) {
      ++*deleted;
      result->bytesDeleted += entry.attributes.size;
    } else {
      result->failures.push_back("cannot delete " + path + ": " + platform::LastSystemErrorText());
    }
  }
}

}  // namespace

bool CollectGarbage(const std::string& webRoot, std::int32_t keep, GcResult* result,
                    std::string* error) {
  const std::string root = WithTrailingSeparator(webRoot);
  platform::FileLock lock;
  if (!LockStore(webRoot, &lock, error)) return false;
  std::set<std::string> indexes;
  std::vector<std::string> older;
  if (!ReadRecords(root, keep, &indexes, &older, &result->releasesKept, error)) return false;
  // The live manifest's indexes stay, whatever the records say.
  std::string text;
  PatchManifest live;
  if (platform::ReadWholeFile(root + "manifest.txt", &text) && ParseManifest(text, &live)) {
    for (const ManifestDelta& line : live.deltas) indexes.insert(line.indexSha256);
  }
  std::set<std::string> keptIndexes;
  std::set<std::string> keptChunks;
  std::set<std::string> keptParts;
  std::set<std::string> keptDictionaries;
  for (const std::string& hex : indexes) {
    delta::ChunkIndex index;
    if (!ReadWholeIndex(root, hex, &index, &keptParts)) {
      *error =
          "the kept index " + hex + " or one of its parts is missing or damaged; nothing deleted";
      return false;
    }
    keptIndexes.insert(hex + ".idx");
    if (index.dictionary.present()) {
      keptDictionaries.insert(platform::Sha256Hex(index.dictionary.sha256) + ".dict");
    }
    for (const delta::ChunkEntry& chunk : index.chunks) {
      const std::string store = delta::ChunkStorePath(chunk, index.dictionary);
      keptChunks.insert(store.substr(store.rfind('/') + 1));
    }
  }
  result->indexesKept = keptIndexes.size();
  result->chunksKept = keptChunks.size();
  Sweep(StoreFolder(root, "chunks"), keptChunks, result, &result->chunksDeleted);
  Sweep(StoreFolder(root, "indexes"), keptIndexes, result, &result->indexesDeleted);
  Sweep(StoreFolder(root, "parts"), keptParts, result, &result->indexesDeleted);
  Sweep(StoreFolder(root, "dictionaries"), keptDictionaries, result, &result->indexesDeleted);
  for (const std::string& record : older) {
    if (platform::DeleteFile(record)) ++result->recordsDeleted;
  }
  return true;
}

}  // namespace miren::tools
