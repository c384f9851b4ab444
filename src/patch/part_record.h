// The ".part" files the launcher itself creates. Each is listed in
// "launcher\parts.txt" before it is created, so one that a killed or
// cancelled run left behind can be found again: the prune protects every
// ".part" file, and without the record such a file would stay for ever.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "patch/manifest.h"
#include "platform/file_stream.h"

namespace miren {

inline constexpr char kPartRecordFile[] = "launcher\\parts.txt";

// Adds to the record of one game folder; shared by a run's workers.
class PartRecord {
 public:
  explicit PartRecord(std::string_view gameFolder);

  // Records the relative path ('\' separators) of a ".part" file about to
  // be created. A record that cannot be written costs only the cleanup.
  void Add(std::string_view relativePartPath);

 private:
  std::string path_;
  std::mutex mutex_;
  platform::FileStream stream_;  // guarded by mutex_; opened on the first Add
};

// Deletes the recorded ".part" files that are no longer needed: all of them
// after a run that brought every file up to date (`allDone`), otherwise
// those whose file the manifest no longer lists. Rewrites the record with
// the ones kept; removes it when none are. Only regular files are deleted,
// never through a link, and a record line that is not a ".part" path a
// manifest could have made is dropped unused.
void RemoveUnneededParts(std::string_view gameFolder, const PatchManifest& manifest, bool allDone);

}  // namespace miren
