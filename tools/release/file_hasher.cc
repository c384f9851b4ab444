/*
 * Hashes a list of files through RunJobs, one job per index, each putting its digest in the slot
 * of its file. The workers share two atomic counters, which the progress callback reads, and one
 * error text behind a mutex.
 */
#include "tools/release/file_hasher.h"

#include <atomic>
#include <mutex>

#include "platform/file_digest.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "tools/release/parallel_work.h"

namespace miren::tools {

bool HashFiles(const std::vector<ReleaseFile>& files, unsigned threads,
               const HashProgress& progress, std::vector<std::string>* digests,
               std::string* error) {
  digests->assign(files.size(), std::string());  // each slot written by one worker only
  std::atomic<std::size_t> filesDone{0};
  // Counted block by block, so the bar moves inside a large file.
  std::atomic<std::uint64_t> bytesDone{0};
  std::mutex errorMutex;
  std::string firstError;  // guarded by errorMutex
  // Returns false so that a job can report and fail in one statement. With several workers, the
  // first error is the first to take the lock, not the first in list order.
  auto fail = [&](std::string message) {
    std::lock_guard<std::mutex> lock(errorMutex);
    if (firstError.empty()) firstError = std::move(message);
    return false;
  };
  const bool hashed = RunJobs(
      files.size(), threads,
      [&]() -> Job {
        return [&](std::size_t index) {
          const ReleaseFile& file = files[index];
          std::string digest = platform::ComputeFileMd5(
              file.nativePath, [&](std::size_t bytes) { bytesDone.fetch_add(bytes); });
          platform::FileAttributes after;
          if (digest.empty()) {
            // Fetched before the attributes are asked for, since that call may replace the
            // system's last error.
            const std::string reason = platform::LastSystemErrorText();
            const bool special =
                platform::GetFileAttributes(file.nativePath, &after) && after.isSpecial;
            return fail("cannot read " + file.relativePath + ": " +
                        (special ? "not a regular file" : reason));
          }
          // Asked after the reading, so a change of size during it is caught as well as one since
          // the scan.
          if (!platform::GetFileAttributes(file.nativePath, &after) || after.size != file.size) {
            return fail(file.relativePath + " changed while it was being read");
          }
          (*digests)[index] = std::move(digest);
          filesDone.fetch_add(1);
          return true;
        };
      },
      [&] {
        if (progress) progress(filesDone.load(), bytesDone.load());
      });
  // On failure `digests` may be partly filled.
  if (!hashed) *error = firstError;
  return hashed;
}

}  // namespace miren::tools
