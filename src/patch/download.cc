#include "patch/download.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "common/text.h"
#include "patch/delta/delta_download.h"
#include "patch/local_sources.h"
#include "patch/part_record.h"
#include "patch/patch_servers.h"
#include "patch/resume_record.h"
#include "patch/run_cancel.h"
#include "patch/server_chunk_fetcher.h"
#include "patch/target_rules.h"
#include "platform/file_copy.h"
#include "platform/file_digest.h"
#include "platform/file_stream.h"
#include "platform/files.h"
#include "platform/fresh_file.h"
#include "platform/paths.h"
#include "platform/sha256.h"
#include "platform/system_info.h"

namespace miren {
namespace {

// A large file in place is cut on this many threads at most: cutting is
// bound by hashing, and past this the disk or the memory bus is.
constexpr unsigned kMostCutThreads = 8;

// What becomes of the ".part" of a cancelled download: removed, like that of
// any abandoned one.

bool CancelOrAbort(const PatchSharedState& shared) {
  return shared.run->Cancelled() || shared.abort.load() != 0;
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
    if (const std::optional<FileCacheEntry> cached = FindVouchingEntry(*cache, key, attributes)) {
      return cached->md5.str();
    }
  }
  const FileCacheEntry stored = HashForCache(gameFolder, entry, attributes);
  cache->Set(key, stored);
  return stored.md5.str();
}

std::optional<FileCacheEntry> FindVouchingEntry(const FileCache& cache, const std::string& key,
                                                const platform::FileAttributes& attributes) {
  auto it = cache.find(key);
  if (it == cache.end() || it->second.size != attributes.size ||
      it->second.lastWriteTime != attributes.lastWriteTime) {
    return std::nullopt;
  }
  return it->second;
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

void FileCredit::Produced(PatchSharedState& shared, std::uint64_t produced) {
  if (produced <= credited_) return;
  shared.bytesDone.fetch_add(produced - credited_);
  credited_ = produced;
}

namespace {

// Where a whole-file download starts: from zero, or after what an
// interrupted one left in ".part" when the server still has the version it
// came from.
struct ResumePoint {
  std::uint64_t offset = 0;
  std::string validator;
};

ResumePoint FindResumePoint(const std::string& gameFolder, const ManifestFile& entry,
                            const std::string& part) {
  ResumePoint point;
  platform::FileAttributes attributes;
  if (entry.size < kResumeMinBytes || !platform::GetFileAttributes(part, &attributes) ||
      attributes.isFolder || attributes.isReparsePoint || attributes.isSpecial ||
      attributes.size == 0 || attributes.size >= entry.size) {
    return point;
  }
  point.validator = LoadResumeValidator(gameFolder, entry);
  if (!point.validator.empty()) point.offset = attributes.size;
  return point;
}

// The first byte of a 206 answer's "Content-Range: bytes FIRST-LAST/SIZE".
bool RangeStart(platform::HttpRequest& request, std::uint64_t* first) {
  std::string range;
  if (!request.QueryHeader("Content-Range", &range) || range.rfind("bytes ", 0) != 0) return false;
  std::uint64_t value = 0;
  std::size_t i = 6;
  if (i >= range.size() || range[i] < '0' || range[i] > '9') return false;
  for (; i < range.size() && range[i] >= '0' && range[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(range[i] - '0');
  }
  *first = value;
  return i < range.size() && range[i] == '-';
}

// Opens the request, resuming from `point` when the server honours the
// range; `point` is zeroed when it does not. The validator of a fresh
// answer goes into the record for the next resume.
platform::RequestHandle OpenWholeFile(platform::InternetSession& internet, const std::string& url,
                                      const ManifestFile& entry, const std::string& gameFolder,
                                      ResumePoint* point, platform::SentHandle* sentAhead,
                                      std::string* error, FailureKind* kind) {
  platform::RequestOptions options;
  if (point->offset > 0) {
    options.headers = {"Range: bytes=" + std::to_string(point->offset) + "-",
                       "If-Range: " + point->validator};
  }
  platform::SentHandle sent;
  if (sentAhead != nullptr) sent = std::move(*sentAhead);
  // A request sent ahead asked for the whole file.
  platform::RequestHandle request =
      sent && point->offset == 0 ? platform::OpenUrlChecked(internet, std::move(sent), error, kind)
                                 : platform::OpenUrlChecked(internet, url, options, error, kind);
  if (!request) return nullptr;
  std::uint32_t status = 0;
  const bool known = request->QueryStatusCode(&status);
  std::uint64_t first = 0;
  if (point->offset > 0 && known && status == 206 && RangeStart(*request, &first) &&
      first == point->offset) {
    return request;
  }
  if (known && status == 206) {
    // A part of the file that is not the part asked for.
    *error = platform::UrlWithoutUserInfo(url) + " returned HTTP 206";
    if (kind != nullptr) *kind = FailureKind::kServerRefused;
    return nullptr;
  }
  point->offset = 0;  // not honoured: the whole file comes
  if (entry.size >= kResumeMinBytes) {
    std::string etag;
    std::string lastModified;
    request->QueryHeader("ETag", &etag);
    request->QueryHeader("Last-Modified", &lastModified);
    const std::string validator = ResumeValidatorOf(etag, lastModified);
    if (validator.empty()) {
      ForgetResumeValidator(gameFolder, entry);
    } else {
      SaveResumeValidator(gameFolder, entry, validator);
    }
  }
  return request;
}

// A ".part" of our own: created new, or an existing one opened without
// following a link, to go on after its first `keep` bytes.
bool OpenPartFile(const std::string& part, std::uint64_t keep, platform::FileStream* file) {
  if (keep == 0) {
    std::unique_ptr<platform::FreshFile> fresh = platform::CreateFreshFile(part);
    if (!fresh || !fresh->Close()) return false;
  }
  return file->Open(part, platform::FileStream::Mode::kUpdate) && file->Truncate(keep);
}

// The digest a body is checked by. A signed manifest's strong digest takes
// the place of the MD5: the signed lines vouch for both, and the bytes that
// match the SHA-256 are the ones whose MD5 the cache then records. One digest
// keeps a signed download as cheap as an unsigned one.
class BodyDigest {
 public:
  explicit BodyDigest(const ManifestFile& entry) {
    if (entry.sha256) {
      strong_.emplace();
    } else {
      md5_.emplace();
    }
  }
  void Add(const void* data, std::size_t size) {
    if (md5_) md5_->Add(data, size);
    if (strong_) strong_->Add(data, size);
  }
  // Ends the digest.
  bool Matches(const ManifestFile& entry) {
    if (strong_) return entry.sha256 && StrongDigestMatches(*strong_, *entry.sha256);
    return md5_->Finish() == entry.md5;
  }

 private:
  std::optional<platform::Md5Stream> md5_;
  std::optional<platform::Sha256Stream> strong_;
};

// Feeds the first `size` bytes of `file` to `digest`; false when they cannot be read.
bool HashPrefix(platform::FileStream& file, std::uint64_t size, BodyDigest* digest) {
  std::vector<char> block(kDownloadChunkBytes * 4);
  for (std::uint64_t left = size; left > 0;) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
    if (file.Read(block.data(), wanted) != wanted) return false;
    digest->Add(block.data(), wanted);
    left -= wanted;
  }
  return true;
}

}  // namespace

bool DownloadOneFile(platform::InternetSession& internet, const std::string& url,
                     const ManifestFile& entry, PatchSharedState& shared, std::string* error,
                     FailureKind* kind) {
  FileCredit credit;
  return DownloadWholeFile(internet, url, entry, shared, &credit, error, kind);
}

bool DownloadWholeFile(platform::InternetSession& internet, const std::string& url,
                       const ManifestFile& entry, PatchSharedState& shared, FileCredit* credit,
                       std::string* error, FailureKind* kind, platform::SentHandle* sentAhead) {
  FailureKind ignored = FailureKind::kNone;
  if (kind == nullptr) kind = &ignored;
  const std::string& gameFolder = shared.run->gameFolder;
  const std::string target = platform::NativePath(gameFolder, entry.path);
  CreateParentFolders(target);
  const std::string part = target + kPartSuffix;
  ResumePoint point = FindResumePoint(gameFolder, entry, part);
  platform::RequestHandle request =
      OpenWholeFile(internet, url, entry, gameFolder, &point, sentAhead, error, kind);
  if (!request) return false;

  // Recorded first: if this process dies, a later run still finds it.
  if (shared.parts != nullptr) shared.parts->Add(entry.path + kPartSuffix);
  // A new file of our own: a link or another name planted at the ".part"
  // name is removed, never written through.
  platform::FileStream file;
  BodyDigest digest(entry);
  if (!OpenPartFile(part, point.offset, &file) || !HashPrefix(file, point.offset, &digest)) {
    file.Close();
    platform::DeleteFile(part);
    *error = "cannot write " + part;
    *kind = FailureKind::kCannotWriteFiles;
    return false;
  }
  shared.bytesReused.fetch_add(point.offset);
  credit->Produced(shared, point.offset);

  std::uint64_t received = point.offset;
  // An interruption keeps what arrived for the next attempt or run when it
  // can go on from there; anything else leaves no ".part".
  auto abandon = [&](FailureKind why, std::string message, bool resumable) {
    *error = std::move(message);
    *kind = why;
    file.Close();
    request.reset();
    if (!resumable || entry.size < kResumeMinBytes ||
        LoadResumeValidator(gameFolder, entry).empty()) {
      platform::DeleteFile(part);
    }
    return false;
  };

  if (shared.run->Cancelled()) return abandon(FailureKind::kCancelled, kCancelledText, true);
  // Hashed on the way, so the file is checked before it replaces anything.
  // One byte beyond the manifest's size is enough to know the body is wrong:
  // an endless answer never fills the disk.
  const std::uint64_t limit = entry.size + 1;
  std::vector<char> chunk(kDownloadChunkBytes);
  for (;;) {
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(chunk.size(), std::max<std::uint64_t>(limit - received, 1)));
    size_t got = 0;
    if (!request->Read(chunk.data(), wanted, &got)) {
      // A cancel breaks off the wait for the next bytes.
      if (shared.run->Cancelled()) return abandon(FailureKind::kCancelled, kCancelledText, true);
      return abandon(FailureKind::kDownloadInterrupted,
                     "download interrupted: " + platform::UrlWithoutUserInfo(url), true);
    }
    if (got == 0) break;
    if (!file.Write(chunk.data(), got)) {
      return abandon(FailureKind::kDiskFull, "disk full? " + part, false);
    }
    digest.Add(chunk.data(), got);
    shared.bytesFetched.fetch_add(got);
    received += got;
    credit->Produced(shared, std::min(received, entry.size));
    ReportProgress(shared, entry);
    if (shared.run->Cancelled()) return abandon(FailureKind::kCancelled, kCancelledText, true);
    if (received > entry.size) break;
  }

  // Bytes that cannot be flushed are as lost as a short write.
  if (!file.Close()) return abandon(FailureKind::kDiskFull, "disk full? " + part, false);
  request.reset();
  if (received != entry.size || !digest.Matches(entry)) {
    ForgetResumeValidator(gameFolder, entry);
    return abandon(FailureKind::kDamagedDownload, ChecksumMismatchText(entry), false);
  }

  if (ReplaceTarget(part, target)) {
    if (entry.size >= kResumeMinBytes) ForgetResumeValidator(gameFolder, entry);
    return true;
  }
  return abandon(FailureKind::kGameRunning, "cannot replace " + target + " (close the game first)",
                 false);
}

namespace {

enum class LocalWay { kDone, kNone, kStopped };

// A needed file whose digest a file on disk already has (a rename): copied
// into ".part", checked like a download, and put in place.
LocalWay CopyFromDisk(const ManifestFile& entry, PatchSharedState& shared, FileCredit* credit) {
  if (shared.sources == nullptr) return LocalWay::kNone;
  const std::string target = platform::NativePath(shared.run->gameFolder, entry.path);
  const std::string part = target + kPartSuffix;
  const auto [begin, end] = shared.sources->copies.equal_range(entry.md5.str());
  for (auto it = begin; it != end; ++it) {
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(it->second, &attributes) || attributes.isFolder ||
        attributes.size != entry.size) {
      continue;
    }
    CreateParentFolders(target);
    if (shared.parts != nullptr) shared.parts->Add(entry.path + kPartSuffix);
    platform::DeleteFile(part);
    BodyDigest digest(entry);
    std::uint64_t copied = 0;
    std::string failure;
    const bool ok = platform::CopyToNewFile(
        it->second, part,
        [&](std::string_view block) {
          digest.Add(block.data(), block.size());
          copied += block.size();
          credit->Produced(shared, std::min(copied, entry.size));
        },
        &failure);
    if (ok && copied == entry.size && digest.Matches(entry) && ReplaceTarget(part, target)) {
      shared.bytesReused.fetch_add(copied);
      return LocalWay::kDone;
    }
    platform::DeleteFile(part);
    if (CancelOrAbort(shared)) return LocalWay::kStopped;
  }
  return LocalWay::kNone;
}

// The file built from its chunk index, when the manifest names one; the
// index and chunks come from the file's servers in turn.
LocalWay BuildFromIndex(platform::InternetSession& internet, const ManifestFile& entry,
                        PatchSharedState& shared, FileCredit* credit, FileServers& servers) {
  if (shared.sources == nullptr) return LocalWay::kNone;
  const auto found = shared.sources->deltas.find(entry.path);
  if (found == shared.sources->deltas.end()) return LocalWay::kNone;
  delta::DeltaFileJob job;
  job.target = platform::NativePath(shared.run->gameFolder, entry.path);
  job.part = job.target + kPartSuffix;
  job.size = entry.size;
  job.md5 = entry.md5.str();
  job.indexSha256 = found->second->indexSha256;
  job.indexSize = found->second->indexSize;
  job.stop = [&shared] { return CancelOrAbort(shared); };
  job.produced = [&](std::uint64_t produced) {
    credit->Produced(shared, produced);
    ReportProgress(shared, entry);
  };
  job.cutThreads = std::min(platform::ProcessorCount(), kMostCutThreads);
  job.fetchedBytes = &shared.bytesFetched;
  job.reusedBytes = &shared.bytesReused;
  CreateParentFolders(job.target);
  if (shared.parts != nullptr) shared.parts->Add(entry.path + kPartSuffix);
  std::unique_ptr<delta::ChunkFetcher> fetcher = ServerChunkFetcherOn(internet, servers, job.stop);
  std::string error;
  switch (delta::DownloadWithIndex(
      *fetcher, ServerChunkFetchers(servers, RunInternetOptions(*shared.run), job.stop), job,
      &error)) {
    case delta::DeltaOutcome::kComplete:
      if (ReplaceTarget(job.part, job.target)) return LocalWay::kDone;
      platform::DeleteFile(job.part);
      return LocalWay::kNone;  // the whole download meets the same target and says so
    case delta::DeltaOutcome::kStopped:
      return LocalWay::kStopped;
    case delta::DeltaOutcome::kFallback:
      break;
  }
  return LocalWay::kNone;
}

// Failures no other server can mend: the game folder's, the player's, the system's.
bool IsServerFailure(FailureKind kind) {
  switch (kind) {
    case FailureKind::kCannotWriteFiles:
    case FailureKind::kDiskFull:
    case FailureKind::kGameRunning:
    case FailureKind::kCancelled:
    case FailureKind::kNoInternet:
      return false;
    default:
      return true;
  }
}

void RecordVerified(PatchSharedState& shared, const ManifestFile& entry,
                    const std::string& target) {
  FileCacheEntry verified;
  verified.md5 = entry.md5;
  platform::FileAttributes attributes;
  if (platform::GetFileAttributes(target, &attributes)) {
    verified.size = attributes.size;
    verified.lastWriteTime = attributes.lastWriteTime;
  }
  std::lock_guard<std::mutex> lock(shared.lock);
  (*shared.cache)[LowerAscii(entry.path)] = std::move(verified);
}

// The whole file from each of the file's servers in turn, once each, with
// no pause: the next one is another server. A failure of the game folder
// ends it at once.
bool DownloadFromServers(platform::InternetSession& internet, const ManifestFile& entry,
                         PatchSharedState& shared, FileServers& servers, FileCredit* credit,
                         std::string* error, FailureKind* kind) {
  for (;;) {
    if (CancelOrAbort(shared)) return false;
    std::size_t server = 0;
    if (!servers.Current(&server)) {
      const Failure first = servers.FirstFailure();
      *error = first.text;
      *kind = first.kind;
      return false;
    }
    error->clear();
    const std::string url = platform::BuildFileUrl(servers.servers().Url(server), entry.path);
    if (DownloadWholeFile(internet, url, entry, shared, credit, error, kind)) {
      servers.Succeeded(server);
      return true;
    }
    LogLine(shared.run->log.get(), "download of " + entry.path + " from " +
                                       platform::UrlWithoutUserInfo(servers.servers().Url(server)) +
                                       " failed: " + *error);
    if (shared.run->Cancelled() || !IsServerFailure(*kind)) return false;
    servers.Failed(server, {*kind, *error});
  }
}

}  // namespace

bool DownloadAndVerify(platform::InternetSession& internet, const ManifestFile& entry,
                       PatchSharedState& shared, std::string* error, FailureKind* kind) {
  return DownloadAndVerify(internet, entry, shared, nullptr, error, kind);
}

bool DownloadAndVerify(platform::InternetSession& internet, const ManifestFile& entry,
                       PatchSharedState& shared, platform::SentHandle sentAhead, std::string* error,
                       FailureKind* kind) {
  using std::chrono::milliseconds;
  FailureKind ignored = FailureKind::kNone;
  if (kind == nullptr) kind = &ignored;
  const std::string url = platform::BuildFileUrl(shared.run->baseUrl, entry.path);
  const std::string target = platform::NativePath(shared.run->gameFolder, entry.path);
  // No attempt can succeed, so none is made.
  if (std::string refusal = WhyTargetIsRefused(shared.run->gameFolder, entry); !refusal.empty()) {
    *error = std::move(refusal);
    return false;
  }
  std::optional<PatchServers> alone;
  if (shared.servers == nullptr) alone.emplace(std::vector<std::string>{shared.run->baseUrl});
  PatchServers& pool = shared.servers != nullptr ? *shared.servers : *alone;
  FileServers servers(pool);
  FileCredit credit;
  if (CancelOrAbort(shared)) return false;
  // A copy on disk or the chunk index first, each once: any failure there
  // falls back to the whole file.
  LocalWay local = CopyFromDisk(entry, shared, &credit);
  if (local == LocalWay::kNone) local = BuildFromIndex(internet, entry, shared, &credit, servers);
  if (local == LocalWay::kStopped) {
    *error = kCancelledText;
    return false;
  }
  if (local == LocalWay::kDone) {
    RecordVerified(shared, entry, target);
    return true;
  }
  if (pool.size() > 1) {
    // A file that does not match never gets past the download, so what is
    // in place now is the manifest's file.
    if (!DownloadFromServers(internet, entry, shared, servers, &credit, error, kind)) return false;
    RecordVerified(shared, entry, target);
    return true;
  }
  for (int attempt = 1; attempt <= kDownloadAttempts; ++attempt) {
    if (CancelOrAbort(shared)) return false;
    if (attempt > 1) std::this_thread::sleep_for(milliseconds(attempt == 2 ? 500 : 1000));
    error->clear();
    if (!DownloadWholeFile(internet, url, entry, shared, &credit, error, kind, &sentAhead)) {
      LogLine(shared.run->log.get(), "download " + std::to_string(attempt) + " of " +
                                         std::to_string(kDownloadAttempts) + " of " + entry.path +
                                         " failed: " + *error);
      continue;
    }
    RecordVerified(shared, entry, target);
    return true;
  }
  return false;
}

}  // namespace miren
