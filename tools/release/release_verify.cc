/*
 * Compares the files a manifest lists with what a folder or a web server really holds. VerifyFiles
 * hands out entries by index to worker threads; each worker makes its own checker from the
 * factory, and a check ends in no finding or in exactly one. The workers share two atomic counters
 * for progress and one list of findings behind a mutex. The list is sorted once the work is done,
 * so the report does not depend on which thread finished first.
 */
#include "tools/release/release_verify.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/file_digest.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/paths.h"
#include "platform/system_error.h"
#include "tools/release/native_folder.h"
#include "tools/release/parallel_work.h"

namespace miren::tools {
namespace {

std::string SizeText(std::uint64_t bytes) {
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

VerifyFinding WrongSize(const ManifestFile& entry, std::uint64_t found) {
  return {FindingKind::kWrongSize, entry.path,
          SizeText(found) + ", the manifest lists " + SizeText(entry.size)};
}

VerifyFinding WrongDigest(const ManifestFile& entry, const std::string& found) {
  return {FindingKind::kWrongDigest, entry.path,
          "MD5 " + found + ", the manifest lists " + entry.md5.str()};
}

// Asks the cheap questions first (is it there, is it a regular file, is the size right) and reads
// the contents only when those pass.
class FolderEntryChecker final : public EntryChecker {
 public:
  explicit FolderEntryChecker(std::string folder) : folder_(std::move(folder)) {}

  std::optional<VerifyFinding> Check(const ManifestFile& entry,
                                     const std::function<void(std::size_t)>& onBytes) override {
    const std::string native = platform::NativePath(WithTrailingSeparator(folder_), entry.path);
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(native, &attributes)) {
      return VerifyFinding{FindingKind::kMissing, entry.path, "no such file"};
    }
    if (attributes.isFolder) return VerifyFinding{FindingKind::kUnreadable, entry.path, "a folder"};
    if (attributes.isSpecial)
      return VerifyFinding{FindingKind::kUnreadable, entry.path, "not a regular file"};
    // A link is judged by the file it leads to, as the launcher reads it.
    if (!attributes.isReparsePoint && attributes.size != entry.size) {
      // Returns before anything is read, so a file of the wrong size costs no hashing.
      return WrongSize(entry, attributes.size);
    }
    // Counts what was really hashed: the size of a link was not compared above, and a file can
    // change after its attributes were read.
    std::uint64_t read = 0;
    const std::string digest = platform::ComputeFileMd5(native, [&](std::size_t bytes) {
      read += bytes;
      onBytes(bytes);
    });
    // An empty digest stands for a failed read, so it must be handled before the comparisons
    // below, which would report a wrong size or digest instead.
    if (digest.empty()) {
      return VerifyFinding{FindingKind::kUnreadable, entry.path, platform::LastSystemErrorText()};
    }
    if (read != entry.size) return WrongSize(entry, read);
    if (digest != entry.md5) return WrongDigest(entry, digest);
    return std::nullopt;
  }

 private:
  std::string folder_;
};

constexpr int kFetchAttempts = 3;

// Keeps one session and one buffer for all its checks, so an instance must serve one thread at a
// time. Only a request that cannot be opened or a body that breaks off is tried again; an HTTP
// error, a wrong size or a wrong digest is a final answer.
class UrlEntryChecker final : public EntryChecker {
 public:
  explicit UrlEntryChecker(std::string baseUrl)
      : baseUrl_(std::move(baseUrl)), session_(platform::OpenInternetHandle()) {}

  std::optional<VerifyFinding> Check(const ManifestFile& entry,
                                     const std::function<void(std::size_t)>& onBytes) override {
    if (!session_) return VerifyFinding{FindingKind::kUnreadable, entry.path, "no internet access"};
    const std::string url = platform::BuildFileUrl(baseUrl_, entry.path);
    // What is reported never carries a password from the URL.
    const std::string shown = platform::UrlWithoutUserInfo(url);
    std::string failure;
    for (int attempt = 1; attempt <= kFetchAttempts; ++attempt) {
      // Waits 500 ms before the second attempt and 1000 ms before the third.
      if (attempt > 1) std::this_thread::sleep_for(std::chrono::milliseconds(500 * (attempt - 1)));
      std::uint32_t code = 0;
      platform::RequestHandle request = session_->OpenUrl(url, &code);
      if (!request) {
        failure = platform::CannotOpenText(*session_, url, code);
        continue;
      }
      std::uint32_t status = 0;
      if (request->QueryStatusCode(&status) && status >= 400) {
        // 404 and 410 mean the file is not there; another error status, such as 403 or 500, says
        // nothing about that and counts as unreadable.
        const FindingKind kind =
            status == 404 || status == 410 ? FindingKind::kMissing : FindingKind::kUnreadable;
        return VerifyFinding{kind, entry.path, shown + " returned HTTP " + std::to_string(status)};
      }
      // Digest and count start afresh with each attempt, so bytes of a broken transfer never mix
      // with those of the next.
      platform::Md5Stream md5;
      std::uint64_t received = 0;
      bool complete = false;
      // One byte past the listed size tells the body is wrong: an endless
      // answer is never read to its end.
      while (received <= entry.size) {
        // With a listed size of 100000 and 65536 bytes received, this asks for 34465: the rest and
        // one more. The loop condition keeps it at 1 or above, so a read of 0 bytes can only mean
        // the end of the body.
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(buffer_.size(), entry.size + 1 - received));
        std::size_t got = 0;
        if (!request->Read(buffer_.data(), wanted, &got)) break;
        if (got == 0) {
          complete = true;
          break;
        }
        md5.Add(buffer_.data(), got);
        received += got;
        onBytes(got);
      }
      // Must come before the test of `complete`: a body that is too long leaves the loop without
      // reaching its end and would otherwise be fetched again as interrupted.
      if (received > entry.size) return WrongSize(entry, received);
      if (!complete) {
        failure = "download interrupted: " + shown;
        continue;
      }
      // The body ended cleanly but too early, so the server really holds a shorter file and a
      // retry is not made.
      if (received != entry.size) return WrongSize(entry, received);
      const std::string digest = md5.Finish();
      if (digest != entry.md5) return WrongDigest(entry, digest);
      return std::nullopt;
    }
    // Reached only when every attempt failed; `failure` holds the reason of the last one.
    return VerifyFinding{FindingKind::kUnreadable, entry.path, failure};
  }

 private:
  std::string baseUrl_;
  platform::InternetHandle session_;
  std::vector<char> buffer_ = std::vector<char>(65536);
};

}  // namespace

const char* FindingKindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kMissing:
      return "missing";
    case FindingKind::kWrongSize:
      return "wrong-size";
    case FindingKind::kWrongDigest:
      return "wrong-digest";
    case FindingKind::kUnreadable:
      return "unreadable";
  }
  // Reached only by a value outside the enumeration; it keeps the function returning a valid name.
  return "unreadable";
}

CheckerFactory FolderChecker(const std::string& folder) {
  // The path is captured by value because the factory is called later, when the caller's string
  // may be gone.
  return [folder] { return std::make_unique<FolderEntryChecker>(folder); };
}

CheckerFactory UrlChecker(const std::string& baseUrl) {
  return [baseUrl] { return std::make_unique<UrlEntryChecker>(baseUrl); };
}

// The lambdas below refer to local variables of this function, so no job may still run when
// RunJobs returns.
VerifyResult VerifyFiles(const std::vector<ManifestFile>& files, unsigned threads,
                         const CheckerFactory& makeChecker, const VerifyProgress& progress) {
  VerifyResult result;
  result.files = files.size();
  for (const ManifestFile& file : files) result.bytes += file.size;
  std::atomic<std::size_t> filesDone{0};
  std::atomic<std::uint64_t> bytesDone{0};
  std::mutex findingsMutex;
  RunJobs(
      files.size(), threads,
      [&]() -> Job {
        // A shared_ptr keeps the returned lambda copyable, which capturing the unique_ptr itself
        // would prevent.
        std::shared_ptr<EntryChecker> checker = makeChecker();
        return [&, checker](std::size_t index) {
          const ManifestFile& entry = files[index];
          std::uint64_t read = 0;
          std::optional<VerifyFinding> found = checker->Check(entry, [&](std::size_t bytes) {
            read += bytes;
            bytesDone.fetch_add(bytes);
          });
          // Each finished file counts as its listed size, whatever was read.
          if (read < entry.size) bytesDone.fetch_add(entry.size - read);
          // Retries can add up to more than the size: a file of 100 bytes that breaks off twice at
          // 80 and then arrives whole has counted 260, and 160 are taken back.
          if (read > entry.size) bytesDone.fetch_sub(read - entry.size);
          filesDone.fetch_add(1);
          if (found) {
            std::lock_guard<std::mutex> lock(findingsMutex);
            result.findings.push_back(std::move(*found));
          }
          return true;
        };
      },
      [&] {
        // Callers may pass an empty function when they want no progress.
        if (progress) progress(filesDone.load(), bytesDone.load());
      });
  std::sort(result.findings.begin(), result.findings.end(),
            [](const VerifyFinding& a, const VerifyFinding& b) { return a.path < b.path; });
  return result;
}

}  // namespace miren::tools
