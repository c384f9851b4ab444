#include "patch/prune.h"
#include "platform/files.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/progress_bar.h"
#include "tools/release_diff.h"

namespace miren::tools {
namespace {

constexpr char kUsage[] =
    "usage: patchtool diff OLD_MANIFEST NEW_MANIFEST\n"
    "\n"
    "Shows what a client holding exactly the files of OLD_MANIFEST does with\n"
    "NEW_MANIFEST: the files it downloads (count and bytes), the files the new\n"
    "prune and remove lines delete, and the files no longer listed that stay on\n"
    "its disk. Paths are compared without case, as the launcher does.\n";

bool LoadManifest(const std::string& path, PatchManifest* manifest, std::string* error) {
  std::string text;
  if (!platform::ReadWholeFile(path, &text)) {
    *error = "cannot read " + path;
    return false;
  }
  if (!ParseManifest(text, manifest)) {
    *error = path + " has no \"version\" line; the launcher rejects it";
    return false;
  }
  return true;
}

void ListPaths(CommandIo& io, const char* label, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) io.out << "  " << label << " " << path << "\n";
}

}  // namespace

int RunDiffCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(args, {}, &parsed, &error)) return UsageError(io, "diff", error);
  if (parsed.help) {
    io.out << kUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 2) {
    return UsageError(io, "diff", "give OLD_MANIFEST and NEW_MANIFEST");
  }
  PatchManifest before;
  PatchManifest after;
  if (!LoadManifest(parsed.positionals[0], &before, &error) ||
      !LoadManifest(parsed.positionals[1], &after, &error)) {
    return Failure(io, "diff", error);
  }
  const ReleaseDiff diff = DiffManifests(before, after);

  io.out << "version " << before.version << " -> " << after.version << "\n";
  io.out << "download " << diff.added.size() + diff.changed.size() << " files, "
         << FormatBytes(diff.downloadBytes) << " (" << diff.downloadBytes << " bytes)\n";
  for (const ManifestFile* file : diff.added) {
    io.out << "  new " << file->path << " (" << FormatBytes(file->size) << ")\n";
  }
  for (const ManifestFile* file : diff.changed) {
    io.out << "  changed " << file->path << " (" << FormatBytes(file->size) << ")\n";
  }
  io.out << "delete " << diff.pruned.size() + diff.removed.size() << " files\n";
  ListPaths(io, "pruned", diff.pruned);
  ListPaths(io, "removed", diff.removed);
  io.out << "left on clients " << diff.orphaned.size() << " files no longer listed\n";
  ListPaths(io, "kept", diff.orphaned);

  if (diff.pruneRefused) {
    io.out << "warning: the new manifest has prune or remove lines but only " << after.files.size()
           << " files; the launcher deletes nothing below " << kPruneMinimumManifestFiles
           << " files\n";
  }
  if (after.version <= before.version) {
    io.out << "warning: the new version is not above the old one; clients that have the game "
              "do not update\n";
  }
  if (after.maintenance) io.out << "note: the new manifest announces maintenance\n";
  return kExitOk;
}

}  // namespace miren::tools
