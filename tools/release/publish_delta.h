// The chunk store's part of a publish: called once the release's files are
// in the web root and before its manifest is, so that every index and chunk
// a "delta" line names is there before any client can see the line.
#pragma once

#include <ostream>
#include <string>

#include "platform/file_lock.h"
#include "tools/release/delta_store.h"

namespace miren::tools {

struct DeltaPublish {
  platform::FileLock lock;  // held until the manifest is in place
  StoreStats stats;
  std::vector<ManifestDelta> deltas;
};

// Stores every file of `manifest` that the web root now serves, records the
// release for gc and gives `*manifestText` its "delta" lines. False with an
// error text; the web root then holds at most unused store objects.
bool PublishDeltaStore(const std::string& webRoot, const PatchManifest& manifest, unsigned threads,
                       std::string* manifestText, DeltaPublish* publish, std::string* error,
                       const TemporaryNamer& temporaries = {});

// "chunk store: 3 files indexed, 812 new chunks, 140.2 MB stored for 181.6 MB".
std::string DeltaSummary(const StoreStats& stats);

}  // namespace miren::tools
