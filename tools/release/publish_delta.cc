/*
 * Takes the files already in the web root through the chunk store and adds the resulting lines to
 * the manifest text. The steps run as check, lock, store, build the lines, record the release;
 * each one stops the publish on failure, and the caller's text is replaced only after the last has
 * succeeded. When no file is large enough to index, the lock, the store and the record are all
 * skipped.
 */
#include "tools/release/publish_delta.h"

#include <algorithm>

#include "patch/delta/store_layout.h"
#include "tools/output/output_text.h"
#include "tools/output/progress_bar.h"

namespace miren::tools {

bool PublishDeltaStore(const std::string& webRoot, const PatchManifest& manifest, unsigned threads,
                       std::string* manifestText, DeltaPublish* publish, std::string* error,
                       const TemporaryNamer& temporaries) {
  // The whole list is checked before the lock is taken or anything is stored, so a refusal here
  // leaves the store as it was.
  for (const ManifestFile& file : manifest.files) {
    if (delta::IsInStore(file.path)) {
      *error = "the manifest lists " + file.path + ", inside the chunk store folder " +
               delta::kStoreFolder;
      return false;
    }
  }
  // A release of small files only needs no store at all.
  const bool anyIndexed =
      std::any_of(manifest.files.begin(), manifest.files.end(),
                  [](const ManifestFile& file) { return file.size >= kMinIndexedFileBytes; });
  if (!anyIndexed) return WithDeltaLines(*manifestText, {}, manifestText, error);
  if (!LockStore(webRoot, &publish->lock, error)) return false;
  // The web root's copies were checked against the manifest as they were
  // made, and are checked again as they are cut.
  if (!StoreRelease(webRoot, webRoot, manifest, threads, &publish->deltas, &publish->stats, {},
                    error, temporaries)) {
    return false;
  }
  // Built in a local string so that a failing RecordRelease leaves the caller's text without the
  // new lines.
  std::string withLines;
  if (!WithDeltaLines(*manifestText, publish->deltas, &withLines, error)) return false;
  if (!RecordRelease(webRoot, manifest.version, publish->deltas, error)) return false;
  *manifestText = std::move(withLines);
  return true;
}

std::string DeltaSummary(const StoreStats& stats) {
  return "chunk store: " + CountOf(stats.files, "file") + " indexed, " +
         CountOf(stats.chunksWritten, "new chunk") + ", " + FormatBytes(stats.storedBytes) +
         " stored for " + FormatBytes(stats.rawBytes);
}

}  // namespace miren::tools
