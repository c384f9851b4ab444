/*
 * Compares two manifests and reports what updating from the first to the second means for a
 * client: downloads, deletions, leftovers and renames. Both manifests are loaded under the
 * launcher's own rules, then one diff and one set of warnings are computed and passed to either
 * the text or the JSON printer. The printers decide nothing themselves, which keeps the two forms
 * in agreement. Warnings are part of the report and do not change the exit code.
 */
#include "patch/prune.h"
#include "platform/files.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/output/json_writer.h"
#include "tools/output/output_text.h"
#include "tools/output/progress_bar.h"
#include "tools/release/manifest_check.h"
#include "tools/release/release_diff.h"

namespace miren::tools {
namespace {

constexpr char kDiffUsage[] =
    "usage: patchtool diff OLD_MANIFEST NEW_MANIFEST [--json]\n"
    "\n"
    "Shows what a client holding exactly the files of OLD_MANIFEST does with\n"
    "NEW_MANIFEST: the files it downloads (count and bytes), the files the new\n"
    "prune and remove lines delete, and the files no longer listed that stay on\n"
    "its disk. Paths are compared without case, as the launcher does.\n"
    "\n"
    "  --json  print one JSON document with the same facts instead\n";

// Fills `manifest` from the file, or returns false with `error` set, either because the file
// cannot be read or because the launcher would refuse it. Both cases reach the user through
// CannotRun, since without two valid manifests there is nothing to compare.
bool LoadManifest(const std::string& path, PatchManifest* manifest, std::string* error) {
  std::string text;
  if (!platform::ReadWholeFile(path, &text)) {
    *error = CannotRead(path);
    return false;
  }
  const ManifestRejection rejection = ReadManifestAsLauncher(text, manifest);
  if (rejection.rejected()) {
    *error = DescribeRejection(rejection, path);
    return false;
  }
  return true;
}

// Settled once in RunDiffCommand, so that both printers warn about the same things. The order of
// the fields matters: the initialiser there fills them by position, and swapping two of these
// bools would still compile.
struct DiffWarnings {
  bool pruneRefused = false;
  bool versionNotAbove = false;
  bool maintenance = false;
};

void PrintDiff(const PatchManifest& before, const PatchManifest& after, const ReleaseDiff& diff,
               const DiffWarnings& warnings, std::ostream& out) {
  // Paths come from the manifest, so they pass through Printable before they reach a terminal. An
  // empty list prints nothing, leaving just the count line above it.
  auto list = [&out](const char* label, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) out << "  " << label << " " << Printable(path) << "\n";
  };
  out << "version " << before.version << " -> " << after.version << "\n";
  // New and changed files are both fetched, so their sum is the headline: 2 new and 3 changed
  // print as "download 5 files". The lists below then tell them apart.
  out << "download " << CountOf(diff.added.size() + diff.changed.size(), "file") << ", "
      << FormatBytes(diff.downloadBytes) << " (" << CountOf(diff.downloadBytes, "byte") << ")\n";
  for (const ManifestFile& file : diff.added) {
    out << "  new " << Printable(file.path) << " (" << FormatBytes(file.size) << ")\n";
  }
  for (const ManifestFile& file : diff.changed) {
    out << "  changed " << Printable(file.path) << " (" << FormatBytes(file.size) << ")\n";
  }
  // Prune and remove lines both delete, so this count adds them up in the same way.
  out << "delete " << CountOf(diff.pruned.size() + diff.removed.size(), "file") << "\n";
  list("pruned", diff.pruned);
  list("removed", diff.removed);
  out << "left on clients " << CountOf(diff.orphaned.size(), "file") << " no longer listed\n";
  list("kept", diff.orphaned);
  out << "renamed " << CountOf(diff.renamed.size(), "file") << " (same bytes under a new path)\n";
  for (const ReleaseDiff::Rename& rename : diff.renamed) {
    out << "  renamed " << Printable(rename.from) << " -> " << Printable(rename.to) << "\n";
  }

  if (warnings.pruneRefused) {
    out << "warning: the new manifest has prune or remove lines but only "
        << CountOf(after.files.size(), "file") << "; the launcher deletes nothing below "
        << kPruneMinimumManifestFiles << " files\n";
  }
  if (warnings.versionNotAbove) {
    out << "warning: the new version is not above the old one; clients that have the game "
           "do not update\n";
  }
  if (warnings.maintenance) out << "note: the new manifest announces maintenance\n";
}

// Writes the facts of PrintDiff as one object. The writer is driven in document order, so each
// Begin needs its matching End at the right depth and a key must come directly before its value.
// Paths are given to String without Printable, so a consumer gets the path and not its display
// form.
void WriteDiffJson(const PatchManifest& before, const PatchManifest& after, const ReleaseDiff& diff,
                   const DiffWarnings& warnings, std::ostream& out) {
  JsonWriter json(out);
  // Writes one key with an array of path and size objects. It has to be called while an object is
  // open, as inside "download" below; `paths` has the same need.
  auto files = [&json](const char* key, const std::vector<ManifestFile>& list) {
    json.Key(key).BeginArray();
    for (const ManifestFile& file : list) {
      json.BeginObject().Key("path").String(file.path).Key("bytes").Unsigned(file.size);
      json.EndObject();
    }
    json.EndArray();
  };
  auto paths = [&json](const char* key, const std::vector<std::string>& list) {
    json.Key(key).BeginArray();
    for (const std::string& path : list) json.String(path);
    json.EndArray();
  };
  json.BeginObject();
  json.Key("old_version").Number(before.version);
  json.Key("new_version").Number(after.version);
  json.Key("download").BeginObject();
  json.Key("files").Unsigned(diff.added.size() + diff.changed.size());
  json.Key("bytes").Unsigned(diff.downloadBytes);
  files("new", diff.added);
  files("changed", diff.changed);
  json.EndObject();
  json.Key("delete").BeginObject();
  json.Key("files").Unsigned(diff.pruned.size() + diff.removed.size());
  paths("pruned", diff.pruned);
  paths("removed", diff.removed);
  json.EndObject();
  json.Key("left_on_clients").BeginObject();
  json.Key("files").Unsigned(diff.orphaned.size());
  paths("kept", diff.orphaned);
  json.EndObject();
  json.Key("renamed").BeginArray();
  for (const ReleaseDiff::Rename& rename : diff.renamed) {
    json.BeginObject().Key("from").String(rename.from).Key("to").String(rename.to).EndObject();
  }
  json.EndArray();
  // The array is written even when no warning applies, so a consumer finds the key each time and
  // tests for emptiness.
  json.Key("warnings").BeginArray();
  if (warnings.pruneRefused) {
    json.BeginObject().Key("kind").String("prune-refused");
    json.Key("minimum_files").Unsigned(kPruneMinimumManifestFiles).EndObject();
  }
  if (warnings.versionNotAbove)
    json.BeginObject().Key("kind").String("version-not-above").EndObject();
  if (warnings.maintenance) json.BeginObject().Key("kind").String("maintenance").EndObject();
  json.EndArray();
  json.EndObject();
  json.Finish();
}

}  // namespace

int RunDiffCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  // Stays set while the manifests load: nothing has been printed by then, so a load failure can
  // still answer with a JSON object of its own.
  io.json = AsksForJson(args);
  if (!ParseArguments(args, {{"--json", false}}, &parsed, &error)) {
    return UsageError(io, "diff", error);
  }
  if (parsed.help) {
    io.out << kDiffUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 2) {
    return UsageError(io, "diff", "give OLD_MANIFEST and NEW_MANIFEST");
  }
  PatchManifest before;
  PatchManifest after;
  // Evaluation stops at the first failure, so when both manifests are bad the error is about the
  // old one.
  if (!LoadManifest(parsed.positionals[0], &before, &error) ||
      !LoadManifest(parsed.positionals[1], &after, &error)) {
    return CannotRun(io, "diff", Printable(error));
  }
  const ReleaseDiff diff = DiffManifests(before, after);
  // An equal version counts as not above: 7 -> 7 warns just as 7 -> 6 does, and 7 -> 8 does not.
  const DiffWarnings warnings{diff.pruneRefused, after.version <= before.version,
                              after.maintenance};
  if (parsed.Has("--json")) {
    WriteDiffJson(before, after, diff, warnings, io.out);
  } else {
    PrintDiff(before, after, diff, warnings, io.out);
  }
  return kExitOk;
}

}  // namespace miren::tools
