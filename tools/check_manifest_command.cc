#include <map>

#include "common/text.h"
#include "patch/manifest.h"
#include "patch/prune.h"
#include "platform/files.h"
#include "platform/http.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/manifest_lines.h"
#include "tools/progress_bar.h"

namespace miren::tools {
namespace {

constexpr char kUsage[] =
    "usage: patchtool check-manifest FILE\n"
    "\n"
    "Reads FILE with the launcher's own parser and prints its version, maintenance\n"
    "flag and counts, and every line the launcher drops or ignores, with its line\n"
    "number and the reason. Exits with 1 when there is no \"version\" line (the\n"
    "launcher rejects the manifest).\n";

}  // namespace

int RunCheckManifestCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(args, {}, &parsed, &error)) {
    return UsageError(io, "check-manifest", error);
  }
  if (parsed.help) {
    io.out << kUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 1) {
    return UsageError(io, "check-manifest", "give exactly one FILE");
  }
  const std::string& path = parsed.positionals[0];
  std::string text;
  if (!platform::ReadWholeFile(path, &text))
    return Failure(io, "check-manifest", "cannot read " + path);

  PatchManifest manifest;
  const bool valid = ParseManifest(text, &manifest);
  std::uint64_t bytes = 0;
  for (const ManifestFile& file : manifest.files) bytes += file.size;
  io.out << "version " << manifest.version << (valid ? "" : " (no version line)") << "\n"
         << "maintenance " << (manifest.maintenance ? 1 : 0) << "\n"
         << "files " << manifest.files.size() << " (" << FormatBytes(bytes) << ")\n"
         << "remove " << manifest.removeList.size() << "\n"
         << "prune " << manifest.pruneList.size() << "\n";

  const std::vector<ManifestLineNote> notes = FindUnusedLines(text);
  for (const ManifestLineNote& note : notes) {
    io.out << "line " << note.lineNumber << (note.dropped ? " dropped: " : " ignored: ")
           << note.reason << ": " << note.line << "\n";
  }
  std::map<std::string, std::string> seen;
  for (const ManifestFile& file : manifest.files) {
    const auto [it, inserted] = seen.emplace(LowerAscii(file.path), file.path);
    if (!inserted) {
      io.out << "warning: " << file.path << " is listed twice (also as " << it->second
             << "); the launcher compares paths without case\n";
    }
  }
  if (PruneRefused(manifest)) {
    io.out << "warning: fewer than " << kPruneMinimumManifestFiles
           << " files: the launcher will not prune or remove anything\n";
  }
  if (text.size() > platform::kMaxBodyBytes) {
    io.out << "warning: " << text.size() << " bytes: the launcher reads no more than "
           << platform::kMaxBodyBytes << " and sees the manifest cut inside a line\n";
  }
  if (!valid) {
    io.err << "patchtool check-manifest: " << path
           << " has no \"version\" line; the launcher rejects it\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace miren::tools
