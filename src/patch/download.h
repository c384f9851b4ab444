// Bringing one game file up to date: digests through the file cache, the
// download into a ".part" file, the replacement of the target (through a
// ".old" name when the target is in use) once it proved to be the
// manifest's file, and the retried fetch.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/failure_kind.h"
#include "patch/local_state.h"
#include "patch/manifest.h"
#include "patch/run_state.h"
#include "platform/files.h"
#include "platform/http.h"

namespace miren {

inline constexpr std::size_t kDownloadChunkBytes = 65536;
inline constexpr int kDownloadAttempts = 3;

// The digest of gameFolder + entry.path, taken from `cache` when its size and
// last-write time still match (the file is then not opened), else computed
// and stored in `cache`. `force` always computes. Empty when the file does
// not exist. Not guarded: only for the check phase, before workers start.
std::string GetCachedFileMd5(std::string_view gameFolder, const ManifestFile& entry,
                             FileCache* cache, bool force);

// The cache entry under `key` when it vouches for a file with these
// attributes (same size and last-write time); null otherwise.
std::optional<FileCacheEntry> FindVouchingEntry(const FileCache& cache, const std::string& key,
                                                const platform::FileAttributes& attributes);

// The entry the cache gets for a file with these attributes: its digest
// computed now (empty when it cannot be read).
FileCacheEntry HashForCache(std::string_view gameFolder, const ManifestFile& entry,
                            const platform::FileAttributes& attributes);

// Creates every missing folder above the native path `path`.
void CreateParentFolders(const std::string& path);

// Streams `url` into a fresh target + ".part", hashing it on the way, and
// moves it onto the target only when its size and digest are the
// manifest's: the SHA-256 where a signed manifest gives one, else the MD5
// ("checksum mismatch after download: " + path otherwise; a body
// is read no further than one byte past the size). On false *error holds one
// message, the target is as it was, and no ".part" file and none of its
// bytes in shared.bytesDone remain.
// `kind`, when given, receives the failure's kind.
bool DownloadOneFile(platform::InternetSession& internet, const std::string& url,
                     const ManifestFile& entry, PatchSharedState& shared, std::string* error,
                     FailureKind* kind = nullptr);

// What one file has added to shared.bytesDone: only what goes beyond it
// counts, so a file tried again never takes the count back.
class FileCredit {
 public:
  void Produced(PatchSharedState& shared, std::uint64_t produced);

 private:
  std::uint64_t credited_ = 0;
};

// DownloadOneFile with the file's credit. A file of at least
// kResumeMinBytes goes on after the ".part" an interrupted download left,
// with a Range request guarded by If-Range, and keeps its ".part" when
// interrupted or cancelled; a server that does not honour the range sends
// the whole file, which is then taken from its first byte.
// `sentAhead`, when it holds a request (a plain GET of `url` sent with
// SendUrl), answers a download that starts from the first byte; it is used
// up either way.
bool DownloadWholeFile(platform::InternetSession& internet, const std::string& url,
                       const ManifestFile& entry, PatchSharedState& shared, FileCredit* credit,
                       std::string* error, FailureKind* kind = nullptr,
                       platform::SentHandle* sentAhead = nullptr);

// Up to three downloads of `entry` (pauses of 500 ms and 1000 ms before the
// second and third); the file that went in place is recorded in the cache.
// Before the first, a file on disk with the same digest is copied, or the
// file is built from its chunk index; when that fails, the whole file is
// downloaded.
// On false *error holds the last attempt's message (and *kind its kind).
bool DownloadAndVerify(platform::InternetSession& internet, const ManifestFile& entry,
                       PatchSharedState& shared, std::string* error, FailureKind* kind = nullptr);
// The same, the first whole-file download answered by `sentAhead` (a GET of
// the file's URL sent with SendUrl) when it holds one.
bool DownloadAndVerify(platform::InternetSession& internet, const ManifestFile& entry,
                       PatchSharedState& shared, platform::SentHandle sentAhead, std::string* error,
                       FailureKind* kind = nullptr);

}  // namespace miren
