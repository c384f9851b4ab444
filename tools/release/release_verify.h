// Checking the files a manifest lists, in a folder (a game folder or a
// release folder) or on the web server that publishes them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "patch/manifest.h"

namespace miren::tools {

enum class FindingKind {
  kMissing,      // no such file (or HTTP 404 / 410)
  kWrongSize,    // present, of another size
  kWrongDigest,  // the right size, other bytes
  kUnreadable,   // there but not readable: a folder, an I/O or HTTP error
};

// "missing", "wrong-size", "wrong-digest", "unreadable".
const char* FindingKindName(FindingKind kind);

struct VerifyFinding {
  FindingKind kind = FindingKind::kMissing;
  std::string path;    // as the manifest lists it
  std::string detail;  // what was found instead
};

struct VerifyResult {
  std::size_t files = 0;
  std::uint64_t bytes = 0;
  std::vector<VerifyFinding> findings;  // sorted by path
};

// Checks one entry; made once per worker thread, so it may keep a session.
class EntryChecker {
 public:
  virtual ~EntryChecker() = default;
  // Empty when the entry matches. `onBytes` is told of every block read.
  virtual std::optional<VerifyFinding> Check(const ManifestFile& entry,
                                             const std::function<void(std::size_t)>& onBytes) = 0;
};

using CheckerFactory = std::function<std::unique_ptr<EntryChecker>()>;

// The files of a folder (native path) against the manifest.
CheckerFactory FolderChecker(const std::string& folder);

// The files under a base URL, fetched with the launcher's HTTP layer and
// hashed as they stream in; nothing is written to disk. A transfer that
// breaks off is tried three times, as the launcher does.
CheckerFactory UrlChecker(const std::string& baseUrl);

using VerifyProgress = std::function<void(std::size_t filesDone, std::uint64_t bytesDone)>;

// Checks every entry of `files` on `threads` workers; `progress` is called
// on the calling thread about ten times a second.
VerifyResult VerifyFiles(const std::vector<ManifestFile>& files, unsigned threads,
                         const CheckerFactory& makeChecker, const VerifyProgress& progress);

}  // namespace miren::tools
