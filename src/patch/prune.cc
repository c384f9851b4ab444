/*
 * Deletes stale files in two passes: a recursive walk of the manifest's prune folders, then its
 * single remove entries. Both passes apply the same tests before a deletion: no link on the way,
 * not listed in the manifest, not protected, not the running launcher. PruneFolder reports upwards
 * whether a folder ended up empty, which lets its parent level remove it. A dry run takes the same
 * path but only fills the list.
 */
#include "patch/prune.h"

#include "common/text.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace miren {
namespace {

// The running launcher is never stale: on targets that let a running
// program's file be deleted, the next start would find no launcher.
bool IsKept(const std::string& nativePath) { return platform::IsRunningExecutable(nativePath); }

// Deletes one file, clearing its read-only attribute first when it has one.
bool DeleteStaleFile(const std::string& nativePath, const platform::FileAttributes& attributes) {
  if (attributes.readOnly) platform::ClearReadOnly(nativePath);
  return platform::DeleteFile(nativePath);
}

}  // namespace

bool CrossesLink(std::string_view gameFolder, std::string_view relativePath) {
  size_t end = 0;
  for (;;) {
    // Each round tests a longer prefix: "data\old\c.bin" is checked as "data", "data\old" and then
    // whole, since substr with npos takes everything. A prefix whose attributes cannot be read
    // does not count as a link.
    end = relativePath.find('\\', end);
    const std::string_view prefix = relativePath.substr(0, end);
    platform::FileAttributes attributes;
    if (!prefix.empty() &&
        platform::GetFileAttributes(platform::NativePath(gameFolder, prefix), &attributes) &&
        attributes.isReparsePoint) {
      return true;
    }
    if (end == std::string_view::npos) return false;
    ++end;
  }
}

bool IsInProtectedFolder(std::string_view relativePath) {
  const std::string lower = LowerAscii(relativePath);
  // The added '\' lets a first component match as well: "logs\a.txt" becomes "\logs\a.txt", while
  // "catalogs\a.txt" still holds no "\logs\". "\screenshot" has no closing '\', so it matches
  // files and folders whose names begin that way.
  const std::string rooted = "\\" + lower;
  for (std::string_view part : {"\\logs\\", "\\screenshot", "\\launcher\\"}) {
    if (rooted.find(part) != std::string::npos) return true;
  }
  return false;
}

bool IsProtectedPath(std::string_view relativePath) {
  if (IsInProtectedFolder(relativePath)) return true;
  const std::string lower = LowerAscii(relativePath);
  // The last dot may belong to a folder: "dir.ini\file" yields ".ini\file", which equals no kept
  // extension.
  const size_t dot = lower.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string_view extension = std::string_view(lower).substr(dot);
  for (std::string_view kept : {".ini", ".log", ".dmp", ".part", ".old"}) {
    if (extension == kept) return true;
  }
  return false;
}

bool PruneFolder(std::string_view gameFolder, const std::string& relativeFolder,
                 const ListedPaths& listed, bool dryRun, std::vector<std::string>* list) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(platform::NativePath(gameFolder, relativeFolder), &entries)) {
    // A folder that cannot be listed counts as not empty, so the caller does not try to remove it.
    return false;
  }
  bool empty = true;
  for (const platform::FolderEntry& entry : entries) {
    // Links are never followed: they may lead out of the game folder. A name
    // holding '\' cannot be spelled as a relative game path: joined to its
    // folder it would name another file, maybe through a link or "..".
    if (entry.attributes.isReparsePoint || entry.name.find('\\') != std::string::npos) {
      empty = false;
      continue;
    }
    const std::string rel = relativeFolder + entry.name;
    if (entry.attributes.isFolder) {
      const bool subEmpty = PruneFolder(gameFolder, rel + "\\", listed, dryRun, list);
      // In a dry run the subfolder is still there, so this folder cannot count as empty either.
      if (subEmpty && !dryRun) {
        platform::RemoveFolder(platform::NativePath(gameFolder, rel));
      } else {
        empty = false;
      }
      continue;
    }
    const std::string native = platform::NativePath(gameFolder, rel);
    // One kept file is enough to keep every folder above it, as false travels up through the
    // recursion.
    if (listed.Contains(rel) || IsProtectedPath(rel) || IsKept(native)) {
      empty = false;
    } else if (dryRun) {
      list->push_back(rel);
      empty = false;
    } else if (DeleteStaleFile(native, entry.attributes)) {
      list->push_back(rel);
    } else {
      empty = false;
    }
  }
  return empty;
}

std::int32_t PruneStaleFiles(std::string_view gameFolder, const PatchManifest& manifest,
                             bool dryRun, std::vector<std::string>* list) {
  // Cleared before the early returns, so a refused prune leaves no entries from an earlier call.
  list->clear();
  if (manifest.pruneList.empty() && manifest.removeList.empty()) return 0;
  if (manifest.files.size() < kPruneMinimumManifestFiles) return 0;

  const ListedPaths listed(manifest.files);

  for (const std::string& folder : manifest.pruneList) {
    // The walk tests only the entries it finds inside a folder; the prune folder itself and its
    // parents have to be tested here.
    if (CrossesLink(gameFolder, folder)) continue;
    // The result is ignored: a prune folder stays even when the walk has emptied it.
    PruneFolder(gameFolder, folder + "\\", listed, dryRun, list);
  }

  for (const std::string& entry : manifest.removeList) {
    const std::string native = platform::NativePath(gameFolder, entry);
    platform::FileAttributes attributes;
    // Remove entries name files only; a folder or an entry that does not exist is passed over
    // without an error.
    if (!platform::GetFileAttributes(native, &attributes) || attributes.isFolder) continue;
    if (CrossesLink(gameFolder, entry)) continue;
    if (listed.Contains(entry) || IsProtectedPath(entry) || IsKept(native)) continue;
    if (dryRun) {
      list->push_back(entry);
    } else if (DeleteStaleFile(native, attributes)) {
      list->push_back(entry);
    }
  }
  return static_cast<std::int32_t>(list->size());
}

}  // namespace miren
