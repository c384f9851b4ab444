#include "patch/download.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "common/text.h"
#include "patch/part_record.h"
#include "patch/target_rules.h"
#include "platform/file_digest.h"
#include "platform/files.h"
#include "platform/fresh_file.h"
#include "platform/paths.h"
#include "platform/sha256.h"

namespace miren {
namespace {

constexpr char kCancelledText[] = "update cancelled";

// What becomes of the ".part" of a cancelled download: removed, like that of
// any abandoned one.
void SettleCancelledPart(const std::string& part) { platform::DeleteFile(part); }

bool CancelOrAbort(const PatchSharedState& shared) {
  return PatchCancelRequested() || shared.abort.load() != 0;
}

std::string ChecksumMismatchText(const ManifestFile& entry) {
  return "checksum mismatch after download: " + entry.path;
}

bool StrongDigestMatches(platform::Sha256Stream& stream, const platform::Sha256Digest& expected) {
  platform::Sha256Digest digest;
  return stream.Finish(&digest) && digest == expected;
}

void ReportProgress(PatchSharedState& shared, const ManifestFile& entry) {
  if (shared.reportProgress != nullptr) shared.reportProgress(shared, entry);
}

// Programs begin with an interpreter line or the ELF header.
bool StartsLikeProgram(std::string_view head) {
  return head.starts_with("#!") || head.starts_with(
                                       "\x7F"
                                       "ELF");
}

// Puts the downloaded file in place. A target in use (or read-only, on
// targets that refuse to replace those) is first moved aside to ".old".
// The running launcher is always moved aside: some targets would let it be
// replaced directly, but the restart after a self-update looks for the ".old".
bool ReplaceTarget(const std::string& part, const std::string& target) {
  // Where files carry an execute permission, the game and the launcher stay
  // runnable after an update.
  platform::KeepExecutePermission(target, part);
  // A program that arrives for the first time can be started too.
  std::string head;
  if (platform::ReadFileHead(part, 4, &head, nullptr) && StartsLikeProgram(head)) {
    platform::AddExecutePermission(part);
  }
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
  if (!platform::GetFileAttributes(platform::NativePath(gameFolder, entry.path), &attributes) ||
      attributes.isFolder) {
    return {};
  }
  std::string key = LowerAscii(entry.path);
  if (!force) {
    if (const FileCacheEntry* cached = FindVouchingEntry(*cache, key, attributes)) {
      return cached->md5.str();
    }
  }
  FileCacheEntry& stored = (*cache)[std::move(key)];
  stored = HashForCache(gameFolder, entry, attributes);
  return stored.md5.str();
}

const FileCacheEntry* FindVouchingEntry(const FileCache& cache, const std::string& key,
                                        const platform::FileAttributes& attributes) {
  auto it = cache.find(key);
  if (it == cache.end() || it->second.size != attributes.size ||
      it->second.lastWriteTime != attributes.lastWriteTime) {
    return nullptr;
  }
  return &it->second;
}

FileCacheEntry HashForCache(std::string_view gameFolder, const ManifestFile& entry,
                            const platform::FileAttributes& attributes) {
  FileCacheEntry computed;
  computed.size = attributes.size;
  computed.lastWriteTime = attributes.lastWriteTime;
  computed.md5 = platform::ComputeFileMd5(platform::NativePath(gameFolder, entry.path));
  return computed;
}

void CreateParentFolders(const std::string& path) {
  for (size_t i = 3; i + 1 < path.size(); ++i) {
    if (path[i] == platform::kNativeSeparator) platform::CreateFolder(path.substr(0, i));
  }
}

bool DownloadOneFile(platform::InternetSession& internet, const std::string& url,
                     const ManifestFile& entry, PatchSharedState& shared, std::string* error,
                     FailureKind* kind) {
  FailureKind ignored = FailureKind::kNone;
  if (kind == nullptr) kind = &ignored;
  platform::RequestHandle request = platform::OpenUrlChecked(internet, url, error, kind);
  if (!request) return false;
  const std::string target = platform::NativePath(shared.run->gameFolder, entry.path);
  CreateParentFolders(target);
  const std::string part = target + kPartSuffix;

  // Recorded first: if this process dies, a later run still finds it.
  if (shared.parts != nullptr) shared.parts->Add(entry.path + kPartSuffix);
  // A new file of our own: a link or another name planted at the ".part"
  // name is removed, never written through.
  std::unique_ptr<platform::FreshFile> file = platform::CreateFreshFile(part);
  if (!file) {
    *error = "cannot write " + part;
    *kind = FailureKind::kCannotWriteFiles;
    return false;
  }

  std::uint64_t received = 0;
  auto abandon = [&](FailureKind why, std::string message) {
    *error = std::move(message);
    *kind = why;
    file.reset();
    request.reset();
    if (*error == kCancelledText) {
      SettleCancelledPart(part);
    } else {
      platform::DeleteFile(part);
    }
    shared.bytesDone.fetch_sub(received);
    return false;
  };

  if (PatchCancelRequested()) return abandon(FailureKind::kCancelled, kCancelledText);
  // Hashed on the way, so the file is checked before it replaces anything.
  // One byte beyond the manifest's size is enough to know the body is wrong:
  // an endless answer never fills the disk.
  // A signed manifest's strong digest takes the place of the MD5: the
  // signed lines vouch for both, and the bytes that match the SHA-256 are
  // the ones whose MD5 the cache then records. One digest keeps a signed
  // download as cheap as an unsigned one.
  std::optional<platform::Md5Stream> digest;
  std::optional<platform::Sha256Stream> strongDigest;
  if (entry.sha256) {
    strongDigest.emplace();
  } else {
    digest.emplace();
  }
  const std::uint64_t limit = entry.size + 1;
  std::vector<char> chunk(kDownloadChunkBytes);
  for (;;) {
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(chunk.size(), std::max<std::uint64_t>(limit - received, 1)));
    size_t got = 0;
    if (!request->Read(chunk.data(), wanted, &got)) {
      // A cancel breaks off the wait for the next bytes.
      if (PatchCancelRequested()) return abandon(FailureKind::kCancelled, kCancelledText);
      return abandon(FailureKind::kDownloadInterrupted,
                     "download interrupted: " + platform::UrlWithoutUserInfo(url));
    }
    if (got == 0) break;
    if (!file->Write(chunk.data(), got))
      return abandon(FailureKind::kDiskFull, "disk full? " + part);
    if (digest) digest->Add(chunk.data(), got);
    if (strongDigest) strongDigest->Add(chunk.data(), got);
    shared.bytesDone.fetch_add(got);
    received += got;
    ReportProgress(shared, entry);
    if (PatchCancelRequested()) return abandon(FailureKind::kCancelled, kCancelledText);
    if (received > entry.size) break;
  }

  // Bytes that cannot be flushed are as lost as a short write.
  if (!file->Close()) return abandon(FailureKind::kDiskFull, "disk full? " + part);
  request.reset();
  if (received != entry.size || (digest && digest->Finish() != entry.md5) ||
      (strongDigest && !StrongDigestMatches(*strongDigest, *entry.sha256))) {
    return abandon(FailureKind::kDamagedDownload, ChecksumMismatchText(entry));
  }

  if (ReplaceTarget(part, target)) return true;
  return abandon(FailureKind::kGameRunning, "cannot replace " + target + " (close the game first)");
}

bool DownloadAndVerify(platform::InternetSession& internet, const ManifestFile& entry,
                       PatchSharedState& shared, std::string* error, FailureKind* kind) {
  using std::chrono::milliseconds;
  const std::string url = platform::BuildFileUrl(shared.run->baseUrl, entry.path);
  const std::string target = platform::NativePath(shared.run->gameFolder, entry.path);
  const std::string key = LowerAscii(entry.path);
  // No attempt can succeed, so none is made.
  if (std::string refusal = WhyTargetIsRefused(shared.run->gameFolder, entry); !refusal.empty()) {
    *error = std::move(refusal);
    return false;
  }
  for (int attempt = 1; attempt <= kDownloadAttempts; ++attempt) {
    if (CancelOrAbort(shared)) return false;
    if (attempt > 1) std::this_thread::sleep_for(milliseconds(attempt == 2 ? 500 : 1000));
    error->clear();
    // A file that does not match never gets past DownloadOneFile, so what is
    // in place now is the manifest's file.
    if (!DownloadOneFile(internet, url, entry, shared, error, kind)) {
      LogLine(shared.run->log.get(), "download " + std::to_string(attempt) + " of " +
                                         std::to_string(kDownloadAttempts) + " of " + entry.path +
                                         " failed: " + *error);
      continue;
    }

    FileCacheEntry verified;
    verified.md5 = entry.md5;
    platform::FileAttributes attributes;
    if (platform::GetFileAttributes(target, &attributes)) {
      verified.size = attributes.size;
      verified.lastWriteTime = attributes.lastWriteTime;
    }
    std::lock_guard<std::mutex> lock(shared.lock);
    (*shared.cache)[key] = std::move(verified);
    return true;
  }
  return false;
}

}  // namespace miren
