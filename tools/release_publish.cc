#include "tools/release_publish.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

#include "patch/delta/store_layout.h"
#include "platform/clock.h"
#include "platform/file_copy.h"
#include "platform/file_digest.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_error.h"
#include "tools/native_folder.h"
#include "tools/output_text.h"
#include "tools/parallel_work.h"

namespace miren::tools {
namespace {

constexpr char kManifestName[] = "manifest.txt";

// The first error of many workers.
class FirstError {
 public:
  bool Set(std::string error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (error_.empty()) error_ = std::move(error);
    return false;
  }
  std::string Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
  }

 private:
  std::mutex mutex_;
  std::string error_;  // guarded by mutex_
};

// A name beside `finalPath` that no earlier, interrupted publish left behind.
std::string TemporaryBeside(const std::string& finalPath, std::size_t index) {
  static const std::uint64_t kRun = platform::TickCount64();
  return finalPath + ".publishing-" + std::to_string(kRun) + "-" + std::to_string(index);
}

bool CreateParentsIn(const std::string& root, const std::string& relativePath, std::string* error) {
  for (size_t slash = relativePath.find('\\'); slash != std::string::npos;
       slash = relativePath.find('\\', slash + 1)) {
    const std::string folder = platform::NativePath(root, relativePath.substr(0, slash));
    if (!platform::CreateFolder(folder)) {
      *error = "cannot create the folder " + folder + ": " + platform::LastSystemErrorText();
      return false;
    }
  }
  return true;
}

bool ListUnlisted(const std::string& nativeFolder, const std::string& relativeFolder,
                  const std::set<std::string>& listed, std::vector<std::string>* unlisted,
                  std::string* error) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(nativeFolder, &entries)) {
    *error = CannotReadFolder(nativeFolder);
    return false;
  }
  for (const platform::FolderEntry& entry : entries) {
    if (entry.attributes.isReparsePoint || entry.attributes.isSpecial) continue;
    // The chunk store is not a release file; gc alone deletes in it.
    if (relativeFolder.empty() && entry.name == delta::kStoreFolder) continue;
    const std::string relative = relativeFolder + entry.name;
    if (entry.attributes.isFolder) {
      if (!ListUnlisted(nativeFolder + entry.name + platform::kNativeSeparator, relative + "\\",
                        listed, unlisted, error)) {
        return false;
      }
    } else if (!(relativeFolder.empty() && entry.name == kManifestName) &&
               listed.count(relative) == 0) {
      unlisted->push_back(relative);
    }
  }
  return true;
}

}  // namespace

bool PlanPublish(const std::string& releaseDir, const std::string& webRoot, unsigned threads,
                 PublishPlan* plan, std::string* error) {
  *plan = PublishPlan();
  const std::string manifestPath = WithTrailingSeparator(releaseDir) + kManifestName;
  if (!platform::ReadWholeFile(manifestPath, &plan->manifestText)) {
    *error = CannotRead(manifestPath) + " (patchtool manifest writes it)";
    return false;
  }
  if (!ParseManifest(plan->manifestText, &plan->manifest)) {
    *error = manifestPath + " has no \"version\" line; the launcher rejects it";
    return false;
  }
  std::set<std::string> seen;
  std::vector<const ManifestFile*> candidates;
  for (const ManifestFile& file : plan->manifest.files) {
    if (file.path == kManifestName) {
      *error = manifestPath + " lists manifest.txt itself; publishing would overwrite it";
      return false;
    }
    if (seen.insert(file.path).second) candidates.push_back(&file);
  }
  // A file already served with the listed size and digest needs no copy.
  std::vector<char> needed(candidates.size(), 1);
  const std::string root = WithTrailingSeparator(webRoot);
  RunJobs(
      candidates.size(), threads,
      [&]() -> Job {
        return [&](std::size_t index) {
          const ManifestFile& file = *candidates[index];
          const std::string served = platform::NativePath(root, file.path);
          platform::FileAttributes attributes;
          needed[index] = !platform::GetFileAttributes(served, &attributes) ||
                          attributes.isFolder || attributes.isReparsePoint ||
                          attributes.isSpecial || attributes.size != file.size ||
                          platform::ComputeFileMd5(served) != file.md5;
          return true;
        };
      },
      nullptr);
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (needed[i]) {
      plan->copies.push_back(candidates[i]);
      plan->copyBytes += candidates[i]->size;
    } else {
      ++plan->unchanged;
    }
  }
  return true;
}

bool CopyPlannedFiles(const PublishPlan& plan, const std::string& releaseDir,
                      const std::string& webRoot, unsigned threads, const PublishProgress& progress,
                      std::string* error) {
  const std::string source = WithTrailingSeparator(releaseDir);
  const std::string root = WithTrailingSeparator(webRoot);
  std::atomic<std::size_t> filesDone{0};
  std::atomic<std::uint64_t> bytesDone{0};
  FirstError firstError;
  const bool copied = RunJobs(
      plan.copies.size(), threads,
      [&]() -> Job {
        return [&](std::size_t index) {
          const ManifestFile& file = *plan.copies[index];
          std::string failure;
          if (!CreateParentsIn(root, file.path, &failure)) return firstError.Set(failure);
          const std::string from = platform::NativePath(source, file.path);
          const std::string to = platform::NativePath(root, file.path);
          const std::string temporary = TemporaryBeside(to, index);
          platform::Md5Stream md5;
          std::uint64_t size = 0;
          if (!platform::CopyToNewFile(
                  from, temporary,
                  [&](std::string_view block) {
                    md5.Add(block.data(), block.size());
                    size += block.size();
                    bytesDone.fetch_add(block.size());
                  },
                  &failure)) {
            return firstError.Set(failure);
          }
          // Only bytes that match the manifest ever take the final name.
          if (size != file.size || md5.Finish() != file.md5) {
            platform::DeleteFile(temporary);
            return firstError.Set(from + " no longer matches its manifest entry; run patchtool " +
                                  "manifest again");
          }
          if (!platform::MoveFileReplacing(temporary, to)) {
            failure = "cannot put " + to + " in place: " + platform::LastSystemErrorText();
            platform::DeleteFile(temporary);
            return firstError.Set(failure);
          }
          filesDone.fetch_add(1);
          return true;
        };
      },
      [&] {
        if (progress) progress(filesDone.load(), bytesDone.load());
      });
  if (!copied) *error = firstError.Take();
  return copied;
}

bool PlaceManifest(const PublishPlan& plan, const std::string& webRoot, std::string* error) {
  const std::string target = WithTrailingSeparator(webRoot) + kManifestName;
  const std::string temporary = TemporaryBeside(target, plan.copies.size());
  if (!platform::WriteNewFile(temporary, plan.manifestText, error)) return false;
  if (!platform::MoveFileReplacing(temporary, target)) {
    *error = "cannot put " + target + " in place: " + platform::LastSystemErrorText();
    platform::DeleteFile(temporary);
    return false;
  }
  return true;
}

bool FindUnlistedFiles(const std::string& webRoot, const PatchManifest& manifest,
                       std::vector<std::string>* unlisted, std::string* error) {
  unlisted->clear();
  std::set<std::string> listed;
  for (const ManifestFile& file : manifest.files) listed.insert(file.path);
  if (!ListUnlisted(WithTrailingSeparator(webRoot), "", listed, unlisted, error)) return false;
  std::sort(unlisted->begin(), unlisted->end());
  return true;
}

std::vector<std::string> DeleteFiles(const std::string& webRoot,
                                     const std::vector<std::string>& relativePaths) {
  const std::string root = WithTrailingSeparator(webRoot);
  std::vector<std::string> errors;
  std::set<std::string> folders;  // relative folders that lost a file
  for (const std::string& path : relativePaths) {
    const std::string native = platform::NativePath(root, path);
    if (!platform::DeleteFile(native)) {
      errors.push_back("cannot delete " + native + ": " + platform::LastSystemErrorText());
      continue;
    }
    for (size_t slash = path.rfind('\\'); slash != std::string::npos && slash > 0;
         slash = path.rfind('\\', slash - 1)) {
      folders.insert(path.substr(0, slash));
    }
  }
  // Deepest first; a folder that still holds anything stays.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    platform::RemoveFolder(platform::NativePath(root, *it));
  }
  return errors;
}

}  // namespace miren::tools
