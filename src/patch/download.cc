#include "patch/download.h"

#include <chrono>
#include <thread>
#include <vector>

#include "common/text.h"
#include "platform/file_digest.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace miren {
namespace {

bool CancelOrAbort(const PatchSharedState& shared) {
  return PatchCancelRequested() || shared.abort.load() != 0;
}

void ReportProgress(PatchSharedState& shared, const ManifestFile& entry) {
  if (shared.reportProgress != nullptr) shared.reportProgress(shared, entry);
}

// Puts the downloaded file in place. A target in use (or read-only, on
// targets that refuse to replace those) is first moved aside to ".old".
// The running launcher is always moved aside: some targets would let it be
// replaced directly, but the restart after a self-update looks for the ".old".
bool ReplaceTarget(const std::string& part, const std::string& target) {
  // Where files carry an execute permission, the game and the launcher stay
  // runnable after an update.
  platform::KeepExecutePermission(target, part);
  if (!platform::IsRunningExecutable(target) && platform::MoveFileReplacing(part, target)) {
    return true;
  }
  const std::string old = target + ".old";
  platform::DeleteFile(old);
  return platform::MoveFileReplacing(target, old) && platform::MoveFileReplacing(part, target);
}

}  // namespace

std::string GetCachedFileMd5(std::string_view gameFolder, const ManifestFile& entry,
                             FileCache* cache, bool force) {
  platform::FileAttributes attributes;
  if (!platform::GetFileAttributes(platform::NativePath(gameFolder, entry.path), &attributes)) {
    return {};
  }
  return GetCachedFileMd5(gameFolder, entry, attributes, cache, force);
}

std::string GetCachedFileMd5(std::string_view gameFolder, const ManifestFile& entry,
                             const platform::FileAttributes& attributes, FileCache* cache,
                             bool force) {
  if (attributes.isFolder) return {};
  const std::string key = LowerAscii(entry.path);
  auto it = cache->find(key);
  if (!force && it != cache->end() && it->second.size == attributes.size &&
      it->second.lastWriteTime == attributes.lastWriteTime) {
    return it->second.md5;
  }
  FileCacheEntry& cached = (*cache)[key];
  cached.size = attributes.size;
  cached.lastWriteTime = attributes.lastWriteTime;
  cached.md5 = platform::ComputeFileMd5(platform::NativePath(gameFolder, entry.path));
  return cached.md5;
}

void CreateParentFolders(const std::string& path) {
  for (size_t i = 3; i + 1 < path.size(); ++i) {
    if (path[i] == platform::kNativeSeparator) platform::CreateFolder(path.substr(0, i));
  }
}

bool DownloadOneFile(platform::InternetSession& internet, const std::string& url,
                     const ManifestFile& entry, PatchSharedState& shared, std::string* error) {
  platform::RequestHandle request = platform::OpenUrlChecked(internet, url, error);
  if (!request) return false;
  const std::string target = platform::NativePath(shared.run->gameFolder, entry.path);
  CreateParentFolders(target);
  const std::string part = target + ".part";

  platform::FileStream file;
  if (!file.Open(part, platform::FileStream::Mode::kWrite)) {
    *error = "cannot write " + part;
    return false;
  }

  std::uint64_t received = 0;
  auto abandon = [&](std::string message) {
    *error = std::move(message);
    file.Close();
    request.reset();
    platform::DeleteFile(part);
    shared.bytesDone.fetch_sub(received);
    return false;
  };

  if (PatchCancelRequested()) return abandon("update cancelled");
  std::vector<char> chunk(kDownloadChunkBytes);
  for (;;) {
    size_t got = 0;
    if (!request->Read(chunk.data(), chunk.size(), &got)) {
      return abandon("download interrupted: " + url);
    }
    if (got == 0) break;
    if (!file.Write(chunk.data(), got)) {
      return abandon("disk full? " + part);
    }
    shared.bytesDone.fetch_add(got);
    received += got;
    ReportProgress(shared, entry);
    if (PatchCancelRequested()) return abandon("update cancelled");
  }

  // A file system that reports the failure only at closing lost the bytes too.
  if (!file.Close()) return abandon("disk full? " + part);
  request.reset();

  if (ReplaceTarget(part, target)) return true;
  return abandon("cannot replace " + target + " (close the game first)");
}

bool DownloadAndVerify(platform::InternetSession& internet, const ManifestFile& entry,
                       PatchSharedState& shared, std::string* error) {
  using std::chrono::milliseconds;
  const std::string url = platform::BuildFileUrl(shared.run->baseUrl, entry.path);
  const std::string target = platform::NativePath(shared.run->gameFolder, entry.path);
  const std::string key = LowerAscii(entry.path);
  for (int attempt = 1; attempt <= kDownloadAttempts; ++attempt) {
    if (CancelOrAbort(shared)) return false;
    if (attempt > 1) std::this_thread::sleep_for(milliseconds(attempt == 2 ? 500 : 1000));
    error->clear();
    if (!DownloadOneFile(internet, url, entry, shared, error)) continue;

    FileCacheEntry verified;
    verified.md5 = platform::ComputeFileMd5(target);
    platform::FileAttributes attributes;
    if (platform::GetFileAttributes(target, &attributes)) {
      verified.size = attributes.size;
      verified.lastWriteTime = attributes.lastWriteTime;
    }
    const bool matches = verified.md5 == entry.md5;
    const std::uint64_t size = verified.size;
    {
      std::lock_guard<std::mutex> lock(shared.lock);
      (*shared.cache)[key] = std::move(verified);
    }
    if (matches) return true;
    *error = "checksum mismatch after download: " + entry.path;
    shared.bytesDone.fetch_sub(size);
  }
  return false;
}

}  // namespace miren
