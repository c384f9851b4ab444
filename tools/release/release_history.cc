/*
 * Stores each published release under its version number inside the web root, finds the stored
 * ones again and deletes old ones. KeepRelease clears any earlier record, links or copies the
 * files, and moves the manifest into place last. KeptVersions counts a folder only if that
 * manifest exists, so a record cut short is neither listed nor counted by TrimHistory. The
 * functions hold no state of their own; everything is read from the folder names and files on
 * disk.
 */
#include "tools/release/release_history.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "common/text.h"
#include "platform/file_copy.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/published_files.h"
#include "platform/system_error.h"
#include "tools/release/native_folder.h"

namespace miren::tools {
namespace {

std::string VersionFolder(const std::string& webRoot, std::int32_t version) {
  return platform::NativePath(webRoot,
                              std::string(kReleasesFolder) + "\\" + std::to_string(version));
}

// Creates the folder before each backslash and leaves the last part alone, as it is the file's
// name: "releases\5\files\Data\d.bin" gives four folders. Files in the same folder repeat the
// calls, so this relies on CreateFolder accepting one that exists.
bool CreateFoldersTo(const std::string& root, const std::string& relativePath, std::string* error) {
  for (size_t slash = relativePath.find('\\'); slash != std::string::npos;
       slash = relativePath.find('\\', slash + 1)) {
    const std::string folder = platform::NativePath(root, relativePath.substr(0, slash));
    if (!platform::CreateFolder(folder) || !platform::MakeReadableByEveryone(folder, true)) {
      *error = "cannot create the folder " + folder + ": " + platform::LastSystemErrorText();
      return false;
    }
  }
  return true;
}

// A second name for a served file; a copy where the file system has none.
bool KeepOneFile(const std::string& served, const std::string& kept, std::string* error) {
  // A hard link shares its bytes with the served file. Later publishes must therefore replace
  // served files by renaming a new one over them; writing in place would change the kept release
  // too.
  if (platform::CreateHardLink(served, kept)) return true;
  return platform::CopyToNewFile(served, kept, nullptr, error) &&
         platform::MakeReadableByEveryone(kept, false);
}

}  // namespace

bool IsReleaseHistoryPath(std::string_view relativePath) {
  // The character after the name decides: "Releases\5" belongs to the history, "releases.txt" does
  // not.
  const std::string_view name = kReleasesFolder;
  return StartsWithIgnoreCaseAscii(relativePath, name) &&
         (relativePath.size() == name.size() || relativePath[name.size()] == '\\');
}

std::vector<std::int32_t> KeptVersions(const std::string& webRoot) {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(platform::NativePath(webRoot, kReleasesFolder), &entries);
  std::vector<std::int32_t> versions;
  for (const platform::FolderEntry& entry : entries) {
    // Stays 0 when the digits overflow, so "99999999999" is read to its end but then fails the
    // comparison with "0". "007" parses as 7 and fails against "7".
    std::int32_t version = 0;
    platform::FileAttributes attributes;
    const char* nameEnd = entry.name.data() + entry.name.size();
    // Only the folders this code names: the plain decimal spelling of a version.
    if (entry.attributes.isFolder &&
        std::from_chars(entry.name.data(), nameEnd, version).ptr == nameEnd &&
        std::to_string(version) == entry.name &&
        platform::GetFileAttributes(KeptManifestPath(webRoot, version), &attributes)) {
      versions.push_back(version);
    }
  }
  // Sorted as numbers, so version 10 comes after 9 whatever order the folder listing has.
  std::sort(versions.begin(), versions.end());
  return versions;
}

std::string KeptManifestPath(const std::string& webRoot, std::int32_t version) {
  return WithTrailingSeparator(VersionFolder(webRoot, version)) + "manifest.txt";
}

std::string KeptFilesFolder(const std::string& webRoot, std::int32_t version) {
  return WithTrailingSeparator(VersionFolder(webRoot, version)) + "files";
}

bool IsKept(const std::string& webRoot, std::int32_t version, std::string_view text) {
  std::string kept;
  return platform::ReadWholeFile(KeptManifestPath(webRoot, version), &kept) && kept == text;
}

bool KeepRelease(PublishSession& session, const PatchManifest& manifest, std::string_view text,
                 std::string* error) {
  const std::string& webRoot = session.webRoot();
  const std::string folder = VersionFolder(webRoot, manifest.version);
  // DeleteTree also succeeds when there is no earlier record. Clearing first matters because a
  // hard link cannot be made over an existing name.
  if (!DeleteTree(folder)) {
    *error = "cannot replace " + folder + ": " + platform::LastSystemErrorText();
    return false;
  }
  const std::string relativeFolder =
      std::string(kReleasesFolder) + "\\" + std::to_string(manifest.version) + "\\";
  std::set<std::string> done;
  for (const ManifestFile& file : manifest.files) {
    // Skips an exact repeat of a path, whose second link would fail on the name already taken.
    // Paths that differ in case are not treated as repeats here.
    if (!done.insert(file.path).second) continue;
    const std::string relative = relativeFolder + "files\\" + file.path;
    if (!CreateFoldersTo(webRoot, relative, error)) return false;
    if (!KeepOneFile(platform::NativePath(webRoot, file.path),
                     platform::NativePath(webRoot, relative), error)) {
      *error = "cannot keep " + file.path + " for release history: " + *error;
      return false;
    }
  }
  // The manifest last: a release whose record was cut short is not one.
  const std::string manifestPath = KeptManifestPath(webRoot, manifest.version);
  // Written in the session's folder and then renamed, so the final name never shows a half-written
  // manifest. It is made readable before the move for the same reason: it is complete in every way
  // once it appears.
  const std::string temporary = session.NewTemporary();
  if (!CreateFoldersTo(webRoot, relativeFolder + "manifest.txt", error) ||
      !platform::WriteNewFile(temporary, text, error)) {
    return false;
  }
  if (!platform::MakeReadableByEveryone(temporary, false) ||
      !platform::MoveFileReplacing(temporary, manifestPath)) {
    *error = "cannot write " + manifestPath + ": " + platform::LastSystemErrorText();
    // Comes after the error text is built, since another system call could replace the last system
    // error.
    platform::DeleteFile(temporary);
    return false;
  }
  return true;
}

std::vector<std::int32_t> TrimHistory(const std::string& webRoot, std::size_t keep,
                                      std::int32_t liveVersion) {
  std::vector<std::int32_t> versions = KeptVersions(webRoot);
  std::vector<std::int32_t> deleted;
  std::size_t kept = 0;
  // Walks from the newest down. With versions 1 to 5, `keep` 2 and 5 live, 5 and 4 stay. With 1
  // live instead, 5 and 4 fill the quota and 1 stays as a third.
  for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
    if (*it == liveVersion || kept < keep) {
      ++kept;
      continue;
    }
    // A folder that cannot be fully deleted is left out of the result, and the walk goes on with
    // the next one.
    if (DeleteTree(VersionFolder(webRoot, *it))) deleted.push_back(*it);
  }
  std::sort(deleted.begin(), deleted.end());
  return deleted;
}

}  // namespace miren::tools
