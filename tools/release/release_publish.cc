/*
 * Brings a web root up to a built release by moving in only the files whose served bytes differ
 * from its manifest. ReadReleaseManifest yields the text and parsed manifest that PlanPublish
 * turns into a plan. CopyPlannedFiles carries out the plan's copies, and PlaceManifest must run
 * after it, or clients could read a manifest naming files that are not there yet. Deletion is a
 * separate pair: FindUnlistedFiles collects paths and DeleteFiles removes them. Manifest paths are
 * relative and use '\'; platform::NativePath turns them into paths on disk.
 */
#include "tools/release/release_publish.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

#include "common/text.h"
#include "patch/delta/store_layout.h"
#include "patch/manifest_rules.h"
#include "platform/file_copy.h"
#include "platform/file_digest.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/published_files.h"
#include "platform/system_error.h"
#include "tools/output/output_text.h"
#include "tools/release/manifest_check.h"
#include "tools/release/native_folder.h"
#include "tools/release/parallel_work.h"
#include "tools/release/path_rules.h"
#include "tools/release/release_diff.h"
#include "tools/release/release_history.h"

namespace miren::tools {
namespace {

constexpr char kManifestName[] = "manifest.txt";

// Folders a web server must be able to enter are created readable by it,
// whatever the umask.
bool CreateParentsIn(const std::string& root, const std::string& relativePath, std::string* error) {
  // Each '\' ends one parent: "Data\Maps\m1.map" creates "Data", then "Data\Maps", and never a
  // folder for the last part. A path without '\' needs no folder and succeeds at once.
  for (size_t slash = relativePath.find('\\'); slash != std::string::npos;
       slash = relativePath.find('\\', slash + 1)) {
    const std::string folder = platform::NativePath(root, relativePath.substr(0, slash));
    platform::FileAttributes attributes;
    // Asked before CreateFolder, since afterwards a new folder cannot be told from an old one.
    // Only new folders have their mode changed here; MakeListedFilesReadable deals with those
    // already there.
    const bool existed = platform::GetFileAttributes(folder, &attributes);
    if (!platform::CreateFolder(folder) ||
        (!existed && !platform::MakeReadableByEveryone(folder, true))) {
      *error = "cannot create the folder " + folder + ": " + platform::LastSystemErrorText();
      return false;
    }
  }
  return true;
}

// Names are appended directly, so nativeFolder must end in its separator and relativeFolder must
// be empty or end in '\'. Results are added to `unlisted` in listing order, and the caller clears
// and sorts it.
bool ListUnlisted(const std::string& nativeFolder, const std::string& relativeFolder,
                  const std::set<std::string>& listed, std::vector<std::string>* unlisted,
                  std::string* error) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(nativeFolder, &entries)) {
    *error = CannotReadFolder(nativeFolder);
    return false;
  }
  for (const platform::FolderEntry& entry : entries) {
    // Tested before isFolder, so that a link to a folder cannot lead the recursion out of the web
    // root or round in a loop.
    if (entry.attributes.isReparsePoint || entry.attributes.isSpecial) continue;
    // The chunk store is not a release file; gc alone deletes in it.
    if (relativeFolder.empty() && entry.name == delta::kStoreFolder) continue;
    const std::string relative = relativeFolder + entry.name;
    // RefusedPath keeps history paths out of published manifests, so without this skip the kept
    // copies would all be reported as unlisted.
    if (IsReleaseHistoryPath(relative)) continue;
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

// Returns the objection to the first offending entry, worded to follow "<manifest path>: " in
// ReadReleaseManifest, or an empty string when no entry is refused.
std::string RefusedPath(const PatchManifest& manifest, const PublishRules& rules) {
  for (const ManifestFile& file : manifest.files) {
    if (file.path == kManifestName) {
      return "it lists manifest.txt itself; publishing would overwrite it";
    }
    if (IsLauncherStateFile(file.path)) {
      return "it lists " + Printable(file.path) +
             ", a file the launcher writes about itself; clients would take this copy for their "
             "own (rebuild the release without it)";
    }
    if (IsLauncherSettingsFile(file.path) && !rules.allowLauncherIni) {
      return "it lists " + Printable(file.path) +
             ", which tells every client where its patch server is; give --allow-launcher-ini "
             "if it is meant to ship";
    }
    if (IsReleaseHistoryPath(file.path)) {
      return "it lists " + Printable(file.path) + ", under the folder \"" + kReleasesFolder +
             "\" where publish keeps the release history";
    }
  }
  return {};
}

// The first two states both count as unchanged. They are kept apart because only kVouched means
// that the file was not read, which is what cacheVouchedForAll reports.
enum class ServedState : char { kVouched, kHashedSame, kNeedsCopy };

// Whether the served file needs the release's copy.
ServedState CheckServed(const ManifestFile& file, const std::string& served,
                        const ServedFileCache& cache, bool rehash) {
  // With `rehash` the cache is not asked at all, so no file can come out as kVouched.
  if (!rehash && CacheVouchesFor(cache, file, served)) return ServedState::kVouched;
  platform::FileAttributes attributes;
  // The cheap tests come first, so a file is hashed only when it is a regular file of the listed
  // size. A folder at the path counts as differing too; it is planned as a copy and the conflict
  // shows up when the copy is moved into place.
  const bool differs = !platform::GetFileAttributes(served, &attributes) || attributes.isFolder ||
                       attributes.isReparsePoint || attributes.isSpecial ||
                       attributes.size != file.size || platform::ComputeFileMd5(served) != file.md5;
  return differs ? ServedState::kNeedsCopy : ServedState::kHashedSame;
}

}  // namespace

// `text` keeps the bytes as read, so that PlanPublish can publish the release's own text instead
// of one rebuilt from the parsed form. Both outputs may be filled even when a reason is returned,
// so use them only after an empty result.
std::string ReadReleaseManifest(const std::string& releaseDir, const PublishRules& rules,
                                std::string* text, PatchManifest* manifest) {
  const std::string manifestPath = WithTrailingSeparator(releaseDir) + kManifestName;
  if (!platform::ReadWholeFile(manifestPath, text)) {
    return CannotRead(manifestPath) + " (patchtool manifest writes it)";
  }
  const ManifestRejection rejection = ReadManifestAsLauncher(*text, manifest);
  if (rejection.rejected()) return DescribeRejection(rejection, manifestPath);
  const std::string refused = RefusedPath(*manifest, rules);
  return refused.empty() ? std::string() : Printable(manifestPath) + ": " + refused;
}

// plan->copies points into plan->manifest.files. Adding to or replacing that vector later would
// leave the pointers dangling, and a copied plan would still point into the first one.
void PlanPublish(std::string text, PatchManifest manifest, const std::string& webRoot,
                 const ServedFileCache& cache, const PublishRules& rules, unsigned threads,
                 PublishPlan* plan) {
  *plan = PublishPlan();
  std::string liveText;
  // A live manifest that cannot be read or parsed counts as none: no remove lines are derived from
  // it and noChange stays false.
  plan->hadLive = platform::ReadWholeFile(webRoot + kManifestName, &liveText) &&
                  ParseManifest(liveText, &plan->live);
  // Drops whatever a failed parse may have left behind.
  if (!plan->hadLive) plan->live = PatchManifest();
  if (!rules.keepVanished && plan->hadLive) {
    for (std::string& path : VanishedPaths(plan->live, manifest)) {
      // A name the parser would read back otherwise cannot be removed by a line.
      if (ParserKeepsPath(path, ManifestPathKind::kRemove)) plan->addedRemoves.push_back(path);
    }
    // The text and the parsed manifest get the same removals, so that plan->manifest keeps
    // describing the bytes that will be published.
    text = WithRemoveLines(std::move(text), plan->addedRemoves);
    for (const std::string& path : plan->addedRemoves) manifest.removeList.push_back(path);
  }
  plan->manifest = std::move(manifest);
  plan->manifestText = std::move(text);

  std::set<std::string> seen;
  std::vector<const ManifestFile*> candidates;
  for (const ManifestFile& file : plan->manifest.files) {
    // A path listed twice is taken once, by its first entry. Otherwise two workers could put the
    // same final name in place and the totals would count it twice.
    if (seen.insert(file.path).second) candidates.push_back(&file);
  }
  // One slot per candidate, sized before the workers start, so each job writes only its own
  // element and needs no lock. The initial value makes a file that was not checked a file to copy.
  std::vector<ServedState> states(candidates.size(), ServedState::kNeedsCopy);
  RunJobs(
      candidates.size(), threads,
      [&]() -> Job {
        return [&](std::size_t index) {
          const ManifestFile& file = *candidates[index];
          states[index] =
              CheckServed(file, platform::NativePath(webRoot, file.path), cache, rules.rehash);
          // A differing file is a result and not a failure, so it must not end the run.
          return true;
        };
      },
      nullptr);
  // Gathered after the jobs end, so `copies` follows manifest order whatever the thread count.
  // With a changed 16-byte file, a missing 3-byte file and one that hashed the same, this gives
  // two copies, copyBytes 19, unchanged 1 and cacheVouchedForAll false. With no candidates the
  // flag stays true.
  plan->cacheVouchedForAll = true;
  for (size_t i = 0; i < candidates.size(); ++i) {
    plan->cacheVouchedForAll = plan->cacheVouchedForAll && states[i] == ServedState::kVouched;
    if (states[i] == ServedState::kNeedsCopy) {
      plan->copies.push_back(candidates[i]);
      plan->copyBytes += candidates[i]->size;
    } else {
      ++plan->unchanged;
    }
  }
  // Whole texts are compared because a release can need no copies and still differ, for example in
  // its version or its remove lines; the manifest must then still be placed.
  plan->noChange = plan->copies.empty() && plan->hadLive && liveText == plan->manifestText &&
                   IsKept(webRoot, plan->manifest.version, plan->manifestText);
}

// Jobs run in parallel and share the session, the two counters and firstError. PlanPublish lists
// each path once, so no two jobs write the same final name.
bool CopyPlannedFiles(const PublishPlan& plan, const std::string& releaseDir,
                      PublishSession& session, unsigned threads, const PublishProgress& progress,
                      std::string* error) {
  const std::string source = WithTrailingSeparator(releaseDir);
  const std::string& root = session.webRoot();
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
          const std::string temporary = session.NewTemporary();
          // The digest and size are taken from the blocks being copied and not from a second read,
          // so a release file edited since its manifest was made is caught here.
          platform::Md5Stream md5;
          std::uint64_t size = 0;
          if (!platform::CopyToNewFile(
                  from, temporary,
                  [&](std::string_view block) {
                    md5.Add(block.data(), block.size());
                    size += block.size();
                    // Counts bytes as they pass, before the file is verified, while filesDone
                    // grows only once a file is in place.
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
          // Permissions are set before the rename, so the file does not appear under its served
          // name while the web server still cannot read it.
          if (!platform::MakeReadableByEveryone(temporary, false) ||
              !platform::MoveFileReplacing(temporary, to)) {
            // The text is built before DeleteFile, which could replace the last system error.
            failure = "cannot put " + to + " in place: " + platform::LastSystemErrorText();
            platform::DeleteFile(temporary);
            return firstError.Set(failure);
          }
          filesDone.fetch_add(1);
          return true;
        };
      },
      [&] {
        // The progress function may be empty. The counters are loaded one after the other, so a
        // report can pair a file count with a slightly later byte count.
        if (progress) progress(filesDone.load(), bytesDone.load());
      });
  if (!copied) *error = firstError.Take();
  return copied;
}

bool MakeListedFilesReadable(const std::string& webRoot, const PatchManifest& manifest,
                             std::string* error) {
  // The empty string stands for the web root itself. "Data\Maps\m1.map" and "Data\new.bin"
  // together give "", "Data" and "Data\Maps"; the sets visit shared folders once and a parent
  // before its children.
  std::set<std::string> folders = {""};
  std::set<std::string> files;
  for (const ManifestFile& file : manifest.files) {
    files.insert(file.path);
    for (size_t slash = file.path.find('\\'); slash != std::string::npos;
         slash = file.path.find('\\', slash + 1)) {
      folders.insert(file.path.substr(0, slash));
    }
  }
  auto fix = [&](const std::string& relative, bool isFolder) {
    const std::string native = relative.empty() ? webRoot : platform::NativePath(webRoot, relative);
    // Entries that are already readable are left untouched. The check after the change catches one
    // that reports success without taking effect.
    if (platform::IsReadableByEveryone(native, isFolder) ||
        (platform::MakeReadableByEveryone(native, isFolder) &&
         platform::IsReadableByEveryone(native, isFolder))) {
      return true;
    }
    *error = native + " is not readable by the web server and cannot be made so: " +
             platform::LastSystemErrorText();
    return false;
  };
  for (const std::string& folder : folders) {
    if (!fix(folder, true)) return false;
  }
  for (const std::string& file : files) {
    if (!fix(file, false)) return false;
  }
  return true;
}

// Nothing is written under the served name itself: the text is complete and readable before the
// rename replaces the old manifest.
bool PlaceManifest(std::string_view text, PublishSession& session, std::string* error) {
  const std::string target = session.webRoot() + kManifestName;
  const std::string temporary = session.NewTemporary();
  if (!platform::WriteNewFile(temporary, text, error)) return false;
  if (!platform::MakeReadableByEveryone(temporary, false) ||
      !platform::MoveFileReplacing(temporary, target)) {
    *error = "cannot put " + target + " in place: " + platform::LastSystemErrorText();
    platform::DeleteFile(temporary);
    return false;
  }
  return true;
}

bool FindUnlistedFiles(const std::string& webRoot,
                       const std::vector<const PatchManifest*>& manifests,
                       std::vector<std::string>* unlisted, std::string* error) {
  // ListUnlisted only appends, so results of an earlier call must go first.
  unlisted->clear();
  // The union of all the manifests: one listing is enough to keep a file. An empty `manifests`
  // would make every ordinary file unlisted, so callers that delete must pass each release still
  // in use.
  std::set<std::string> listed;
  for (const PatchManifest* manifest : manifests) {
    for (const ManifestFile& file : manifest->files) listed.insert(file.path);
  }
  if (!ListUnlisted(WithTrailingSeparator(webRoot), "", listed, unlisted, error)) return false;
  std::sort(unlisted->begin(), unlisted->end());
  return true;
}

// A file that cannot be deleted is reported and the rest still go; its folders are not queued on
// its account.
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
    // Walks up from the file: "Old\Deeper\gone.bin" queues "Old\Deeper", then "Old". The test for
    // slash > 0 keeps slash - 1 from wrapping round, and the web root itself is never queued.
    for (size_t slash = path.rfind('\\'); slash != std::string::npos && slash > 0;
         slash = path.rfind('\\', slash - 1)) {
      folders.insert(path.substr(0, slash));
    }
  }
  // Deepest first; a folder that still holds anything stays.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    // Reverse set order puts "Old\Deeper" before "Old". The result is ignored because failing on a
    // folder that is not empty is the expected way for it to stay.
    platform::RemoveFolder(platform::NativePath(root, *it));
  }
  return errors;
}

// For "a.bin.publishing-8133-2" the marker is at 5 and "8133-2" splits into two runs of digits, so
// it matches. "notes.publishing-draft" has no dash after the marker, and a marker with no file
// name before it is refused.
bool IsOldPublishTemporary(std::string_view relativePath) {
  const size_t at = relativePath.rfind(".publishing-");
  if (at == std::string_view::npos || at == 0 || relativePath[at - 1] == '\\') return false;
  const std::string_view numbers = relativePath.substr(at + std::strlen(".publishing-"));
  const size_t dash = numbers.find('-');
  auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return dash != std::string_view::npos && digits(numbers.substr(0, dash)) &&
         digits(numbers.substr(dash + 1));
}

std::string WithVersion(std::string_view text, std::int32_t version) {
  std::string result;
  result.reserve(text.size() + 16);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The line keeps its newline, so lines that are not rewritten are copied byte for byte; a last
    // line without one ends at the end of the text.
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(start, end - start);
    start = end;
    const size_t first = line.find_first_not_of(" \t");
    // "version" must be a whole word: in "versions 3" the character after the seven letters is
    // 's', so the line is left alone. A bare "version" at the end of the text does match.
    const bool isVersion =
        first != std::string_view::npos && line.substr(first, 7) == "version" &&
        (line.size() == first + 7 ||
         std::string_view(" \t\r\n\v\f").find(line[first + 7]) != std::string_view::npos);
    if (!isVersion || line.front() == '#') {
      result += line;
      continue;
    }
    // The whole line is replaced, so indentation and anything after the number are lost; only the
    // line ending is carried over.
    result += "version " + std::to_string(version);
    if (line.ends_with("\r\n")) {
      result += "\r\n";
    } else if (line.ends_with('\n')) {
      result += '\n';
    }
  }
  return result;
}

std::string WithRemoveLines(std::string text, const std::vector<std::string>& paths) {
  // Returns the text untouched, without even adding a missing last newline, so a release that lost
  // no files is published with its own bytes.
  if (paths.empty()) return text;
  std::string lines;
  // Paths are written as they are, which is why PlanPublish first drops those the parser would not
  // read back.
  for (const std::string& path : paths) lines += "remove " + path + "\n";
  // A closing "end" line (and a signature after it) stays last.
  size_t start = 0;
  while (start < text.size()) {
    const size_t next = text.find('\n', start);
    const size_t end = next == std::string::npos ? text.size() : next;
    const std::string_view line(text.data() + start, end - start);
    const size_t first = line.find_first_not_of(" \t");
    // "end" must be a whole word too, so "endless 2" does not stop the search. The lines go in
    // front of the first match.
    if (first != std::string_view::npos && line.substr(first, 3) == "end" &&
        (line.size() == first + 3 || line[first + 3] == ' ' || line[first + 3] == '\t' ||
         line[first + 3] == '\r')) {
      text.insert(start, lines);
      return text;
    }
    start = end + 1;
  }
  // Without this newline "endless 2" and "remove a" would run together into one line. An empty
  // text gets no blank first line.
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text + lines;
}

}  // namespace miren::tools
