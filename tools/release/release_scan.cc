#include "tools/release/release_scan.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "common/text.h"
#include "common/windows_names.h"
#include "patch/manifest.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tools/output/output_text.h"
#include "tools/release/native_folder.h"
#include "tools/release/path_rules.h"

namespace miren::tools {
namespace {

struct Walker {
  const std::string& skipNativePath;
  // The output's file when it exists already, so that "./rel/m.txt" and
  // "rel/m.txt" (or a link to it) are one file: listing it would publish
  // the digest of the manifest it is about to replace.
  std::optional<platform::FileIdentity> skipFile;
  ReleaseScan* scan;
  std::string* error;

  bool IsSkippedFile(const std::string& native, const platform::FileAttributes& attributes) const {
    platform::FileIdentity identity;
    return skipFile && !attributes.isFolder && platform::GetFileIdentity(native, &identity) &&
           identity == *skipFile;
  }

  // `relativeFolder` is empty or ends in '\'; `nativeFolder` ends in the
  // native separator.
  bool Walk(const std::string& relativeFolder, const std::string& nativeFolder) {
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(nativeFolder, &entries)) {
      *error = CannotReadFolder(nativeFolder);
      return false;
    }
    for (const platform::FolderEntry& entry : entries) {
      const std::string relative = relativeFolder + entry.name;
      const std::string native = nativeFolder + entry.name;
      if (entry.attributes.isReparsePoint) {
        scan->warnings.push_back("skipping symbolic link " + relative);
        continue;
      }
      if (native == skipNativePath || IsSkippedFile(native, entry.attributes)) continue;
      // The launcher fetches the manifest itself under this name at the top.
      if (relativeFolder.empty() && entry.name == "manifest.txt") {
        scan->warnings.push_back(
            "skipping manifest.txt: the manifest is published under that name");
        continue;
      }
      // A '\' inside one name would read as a folder separator.
      if (entry.name.find('\\') != std::string::npos) {
        scan->problems.push_back(relative + ": the name holds '\\'");
        continue;
      }
      const std::string problem = DescribePathProblem(relative, ManifestPathKind::kFile);
      if (!problem.empty()) {
        scan->problems.push_back(relative + ": " + problem);
        continue;
      }
      // Players on Windows could never install it.
      if (!FindWindowsForbiddenName(entry.name).empty()) {
        scan->problems.push_back(relative + ": Windows cannot hold the name " + entry.name);
        continue;
      }
      if (entry.attributes.isFolder) {
        if (!Walk(relative + "\\", native + platform::kNativeSeparator)) return false;
        continue;
      }
      const std::string cacheProblem = DescribeFileCacheProblem(relative);
      if (!cacheProblem.empty()) {
        scan->warnings.push_back(relative + ": " + cacheProblem +
                                 "; clients hash the file again on every run");
      }
      scan->files.push_back({relative, native, entry.attributes.size});
    }
    return true;
  }
};

// The launcher treats paths that differ only in case as one file, and
// refuses a manifest that gives one path two digests.
void RefuseCaseTwins(ReleaseScan* scan) {
  std::map<std::string, const std::string*> seen;
  for (const ReleaseFile& file : scan->files) {
    const auto [it, inserted] = seen.emplace(LowerAscii(file.relativePath), &file.relativePath);
    if (!inserted) {
      scan->problems.push_back(file.relativePath + ": it differs only in case from " + *it->second +
                               ", and the launcher treats the two as one file");
    }
  }
}

// The launcher downloads X into "X.part": in a release holding both, the
// download of one would overwrite the other, so clients refuse the manifest.
void RefuseDownloadNames(ReleaseScan* scan) {
  std::set<std::string> paths;
  for (const ReleaseFile& file : scan->files) paths.insert(LowerAscii(file.relativePath));
  for (const ReleaseFile& file : scan->files) {
    const std::string path = LowerAscii(file.relativePath);
    if (path.ends_with(kPartSuffix) &&
        paths.contains(path.substr(0, path.size() - std::strlen(kPartSuffix)))) {
      scan->problems.push_back(file.relativePath + ": the launcher downloads " +
                               file.relativePath.substr(0, path.size() - std::strlen(kPartSuffix)) +
                               " under this name");
    }
  }
}

}  // namespace

bool ScanRelease(const std::string& root, const std::string& skipNativePath, ReleaseScan* scan,
                 std::string* error) {
  *scan = ReleaseScan();
  if (!CheckIsFolder(root, error)) return false;
  Walker walker{skipNativePath, std::nullopt, scan, error};
  platform::FileIdentity skipFile;
  if (!skipNativePath.empty() && platform::GetFileIdentity(skipNativePath, &skipFile)) {
    walker.skipFile = skipFile;
  }
  if (!walker.Walk("", WithTrailingSeparator(root))) return false;
  std::sort(scan->files.begin(), scan->files.end(), [](const ReleaseFile& a, const ReleaseFile& b) {
    return a.relativePath < b.relativePath;
  });
  for (const ReleaseFile& file : scan->files) scan->totalBytes += file.size;
  RefuseCaseTwins(scan);
  RefuseDownloadNames(scan);
  std::sort(scan->problems.begin(), scan->problems.end());
  return true;
}

}  // namespace miren::tools
