#include <algorithm>
#include <set>

#include "common/text.h"
#include "patch/manifest_rules.h"
#include "patch/prune.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/output/json_writer.h"
#include "tools/output/output_file.h"
#include "tools/output/output_text.h"
#include "tools/output/progress_bar.h"
#include "tools/release/file_hasher.h"
#include "tools/release/manifest_writer.h"
#include "tools/release/native_folder.h"
#include "tools/release/path_rules.h"
#include "tools/release/release_scan.h"

namespace miren::tools {
namespace {

constexpr char kManifestUsage[] =
    "usage: patchtool manifest RELEASE_DIR --version N [--maintenance 0|1]\n"
    "                          [--prune FOLDER]... [--remove PATH]... [-o FILE]\n"
    "                          [--allow-launcher-ini] [--json]\n"
    "\n"
    "Hashes every file under RELEASE_DIR (on all processors) and writes the manifest\n"
    "the launcher fetches as manifest.txt: '\\' separators, lower-case MD5 digests,\n"
    "files sorted by path. Symbolic links, a top-level manifest.txt and the output\n"
    "itself are skipped. Names the launcher would drop or misread are refused and\n"
    "nothing is written.\n"
    "\n"
    "  --version N        patch version clients compare with their installed one\n"
    "  --maintenance 0|1  announce maintenance (default 0)\n"
    "  --prune FOLDER     clients delete unlisted files in FOLDER (repeatable; the\n"
    "                     launcher prunes only manifests of 1000 files or more)\n"
    "  --remove PATH      clients delete the single file PATH (repeatable)\n"
    "  -o FILE            where to write (default RELEASE_DIR/manifest.txt); written\n"
    "                     atomically; - writes to standard output\n"
    "  --allow-launcher-ini  list launcher\\launcher.ini (it names the patch server;\n"
    "                     refused by default). The launcher's state files are\n"
    "                     always refused.\n"
    "  --json             print a JSON summary (or error) instead of the text\n";

// The launcher's own files in a release overwrite what each client keeps
// about itself, or where it fetches patches from.
void RefuseLauncherFiles(bool allowLauncherIni, ReleaseScan* scan) {
  for (const ReleaseFile& file : scan->files) {
    if (IsLauncherStateFile(file.relativePath)) {
      scan->problems.push_back(file.relativePath +
                               ": the launcher writes this file about itself; clients would take "
                               "this copy for their own");
    } else if (IsLauncherSettingsFile(file.relativePath) && !allowLauncherIni) {
      scan->problems.push_back(file.relativePath +
                               ": it tells every client where its patch server is (give "
                               "--allow-launcher-ini if it is meant to ship)");
    }
  }
}

void WriteSummaryJson(const std::string& output, const PatchManifest& manifest, std::uint64_t bytes,
                      const std::vector<std::string>& warnings, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Key("output").String(output);
  json.Key("version").Number(manifest.version);
  json.Key("files").Unsigned(manifest.files.size());
  json.Key("bytes").Unsigned(bytes);
  json.Key("warnings").BeginArray();
  for (const std::string& warning : warnings) json.String(warning);
  json.EndArray();
  json.EndObject();
  json.Finish();
}

bool TakeFolderOption(const std::string& value, std::vector<std::string>* folders,
                      std::string* error) {
  std::string folder = WithBackslashes(value);
  while (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
  const std::string problem = DescribePathProblem(folder, ManifestPathKind::kPrune);
  if (!problem.empty()) {
    *error = "--prune " + value + ": " + problem;
    return false;
  }
  folders->push_back(folder);
  return true;
}

bool TakeRemoveOption(const std::string& value, std::vector<std::string>* paths,
                      std::string* error) {
  const std::string path = WithBackslashes(value);
  const std::string problem = DescribePathProblem(path, ManifestPathKind::kRemove);
  if (!problem.empty()) {
    *error = "--remove " + value + ": " + problem;
    return false;
  }
  paths->push_back(path);
  return true;
}

void WarnAboutRemovals(const PatchManifest& manifest, CommandIo& io) {
  if (PruneRefused(manifest)) {
    io.err << "warning: the manifest lists " << CountOf(manifest.files.size(), "file")
           << "; the launcher prunes and removes nothing below " << kPruneMinimumManifestFiles
           << "\n";
  }
  std::set<std::string> listed;
  for (const ManifestFile& file : manifest.files) listed.insert(LowerAscii(file.path));
  for (const std::string& path : manifest.removeList) {
    if (listed.count(LowerAscii(path))) {
      io.err << "warning: --remove " << path << " is a listed file; the launcher keeps it\n";
    } else if (IsProtectedPath(path)) {
      io.err << "warning: --remove " << path << " is a protected path; the launcher keeps it\n";
    }
  }
}

}  // namespace

int RunManifestCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  io.json = AsksForJson(args);
  const std::vector<OptionRule> rules = {{"--version"},
                                         {"--maintenance"},
                                         {"--prune", true, true},
                                         {"--remove", true, true},
                                         {"-o"},
                                         {"--allow-launcher-ini", false},
                                         {"--json", false}};
  if (!ParseArguments(args, rules, &parsed, &error)) {
    return UsageError(io, "manifest", error);
  }
  if (parsed.help) {
    io.out << kManifestUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 1) {
    return UsageError(io, "manifest", "give exactly one RELEASE_DIR");
  }
  PatchManifest manifest;
  if (!parsed.Has("--version")) return UsageError(io, "manifest", "--version is required");
  // Clients install a release whose version is above theirs; a fresh game
  // folder counts as version 0.
  if (!ParseInt32(parsed.Value("--version"), &manifest.version) || manifest.version < 0) {
    return UsageError(io, "manifest", "--version needs a whole number, 0 or more");
  }
  const std::string maintenance = parsed.Value("--maintenance", "0");
  if (maintenance != "0" && maintenance != "1") {
    return UsageError(io, "manifest", "--maintenance takes 0 or 1");
  }
  manifest.maintenance = maintenance == "1";
  for (const std::string& value : parsed.Values("--prune")) {
    if (!TakeFolderOption(value, &manifest.pruneList, &error)) {
      return UsageError(io, "manifest", error);
    }
  }
  for (const std::string& value : parsed.Values("--remove")) {
    if (!TakeRemoveOption(value, &manifest.removeList, &error)) {
      return UsageError(io, "manifest", error);
    }
  }
  const std::string& root = parsed.positionals[0];
  const std::string output = parsed.Value("-o", WithTrailingSeparator(root) + "manifest.txt");
  const bool toStandardOutput = output == "-";
  if (toStandardOutput && io.json) {
    return UsageError(io, "manifest", "--json prints on standard output; give -o FILE");
  }

  ReleaseScan scan;
  if (!ScanRelease(root, toStandardOutput ? "" : output, &scan, &error)) {
    return Failure(io, "manifest", error);
  }
  RefuseLauncherFiles(parsed.Has("--allow-launcher-ini"), &scan);
  std::sort(scan.problems.begin(), scan.problems.end());
  for (const std::string& warning : scan.warnings) io.err << "warning: " << warning << "\n";
  if (!scan.problems.empty()) {
    for (const std::string& problem : scan.problems) {
      io.err << "patchtool manifest: cannot list " << problem << "\n";
    }
    return Failure(io, "manifest", "no manifest written; rename the files above");
  }

  ProgressBar bar(io.err, io.progressOnTerminal, scan.files.size(), scan.totalBytes);
  std::vector<std::string> digests;
  const bool hashed = HashFiles(
      scan.files, platform::ProcessorCount(),
      [&bar](std::size_t files, std::uint64_t bytes) { bar.Update(files, bytes); }, &digests,
      &error);
  bar.Finish();
  if (!hashed) return Failure(io, "manifest", error + "; no manifest written");

  for (size_t i = 0; i < scan.files.size(); ++i) {
    manifest.files.push_back({scan.files[i].relativePath, digests[i], scan.files[i].size});
  }
  const std::string text = FormatManifest(manifest);
  if (!VerifyManifestText(text, manifest, &error)) {
    return Failure(io, "manifest", error + "; no manifest written");
  }
  WarnAboutRemovals(manifest, io);
  const std::string summary = "version " + std::to_string(manifest.version) + ", " +
                              CountOf(manifest.files.size(), "file") + ", " +
                              FormatBytes(scan.totalBytes);
  if (toStandardOutput) {
    io.out << text << std::flush;
    io.err << "wrote the manifest to standard output: " << summary << "\n";
    return kExitOk;
  }
  if (!WriteCommandOutput(io, output, text, &error)) return Failure(io, "manifest", error);
  if (io.json) {
    WriteSummaryJson(output, manifest, scan.totalBytes, scan.warnings, io.out);
  } else {
    io.out << "wrote " << output << ": " << summary << "\n";
  }
  return kExitOk;
}

}  // namespace miren::tools
