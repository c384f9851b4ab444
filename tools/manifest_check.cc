#include "tools/manifest_check.h"

#include <map>

#include "common/text.h"
#include "patch/manifest_end.h"
#include "patch/prune.h"
#include "platform/http.h"
#include "tools/output_text.h"
#include "tools/progress_bar.h"

namespace miren::tools {

std::size_t ManifestCheck::DroppedLines() const {
  std::size_t dropped = 0;
  for (const ManifestLineNote& note : notes) dropped += note.dropped ? 1 : 0;
  return dropped;
}

ManifestCheck CheckManifestText(std::string_view text) {
  ManifestCheck check;
  check.valid = ParseManifest(text, &check.manifest);
  for (const ManifestFile& file : check.manifest.files) check.bytes += file.size;
  check.notes = FindUnusedLines(text);
  std::map<std::string, std::string> seen;
  for (const ManifestFile& file : check.manifest.files) {
    const auto [it, inserted] = seen.emplace(LowerAscii(file.path), file.path);
    if (!inserted) check.clashes.push_back({file.path, it->second});
  }
  check.pruneRefused = PruneRefused(check.manifest);
  check.textBytes = text.size();
  check.cutByLauncher = text.size() > platform::kMaxBodyBytes;
  std::string cutError;
  check.cutOrAltered = !CheckManifestEnd(text, &cutError);
  return check;
}

void PrintManifestCheck(const ManifestCheck& check, bool listEntries, std::ostream& out) {
  const PatchManifest& manifest = check.manifest;
  out << "version " << manifest.version << (check.valid ? "" : " (no version line)") << "\n"
      << "maintenance " << (manifest.maintenance ? 1 : 0) << "\n"
      << "files " << manifest.files.size() << " (" << FormatBytes(check.bytes) << ")\n"
      << "remove " << manifest.removeList.size() << "\n";
  if (listEntries) {
    for (const std::string& path : manifest.removeList) out << "  " << Printable(path) << "\n";
  }
  out << "prune " << manifest.pruneList.size() << "\n";
  if (listEntries) {
    for (const std::string& folder : manifest.pruneList) out << "  " << Printable(folder) << "\n";
  }
  for (const ManifestLineNote& note : check.notes) {
    out << "line " << note.lineNumber << (note.dropped ? " dropped: " : " ignored: ")
        << Printable(note.reason) << ": " << Printable(note.line) << "\n";
  }
  for (const CaseClash& clash : check.clashes) {
    out << "warning: " << Printable(clash.path) << " is listed twice (also as "
        << Printable(clash.first) << "); the launcher compares paths without case\n";
  }
  if (check.pruneRefused) {
    out << "warning: fewer than " << kPruneMinimumManifestFiles
        << " files: the launcher will not prune or remove anything\n";
  }
  if (check.cutByLauncher) {
    out << "warning: " << check.textBytes << " bytes: the launcher reads no more than "
        << platform::kMaxBodyBytes << " and sees the manifest cut inside a line\n";
  }
  if (check.cutOrAltered) {
    out << "warning: the \"end\" line does not count the file lines or is not last: the "
           "launcher refuses the manifest ("
        << kManifestCutError << ")\n";
  }
}

void WriteManifestCheckJson(const ManifestCheck& check, JsonWriter& json) {
  const PatchManifest& manifest = check.manifest;
  json.Key("valid").Bool(check.valid);
  json.Key("version").Number(manifest.version);
  json.Key("maintenance").Bool(manifest.maintenance);
  json.Key("files").Unsigned(manifest.files.size());
  json.Key("bytes").Unsigned(check.bytes);
  json.Key("remove").BeginArray();
  for (const std::string& path : manifest.removeList) json.String(path);
  json.EndArray();
  json.Key("prune").BeginArray();
  for (const std::string& folder : manifest.pruneList) json.String(folder);
  json.EndArray();
  for (const bool dropped : {true, false}) {
    json.Key(dropped ? "dropped" : "ignored").BeginArray();
    for (const ManifestLineNote& note : check.notes) {
      if (note.dropped != dropped) continue;
      json.BeginObject();
      json.Key("line").Unsigned(note.lineNumber);
      json.Key("reason").String(note.reason);
      json.Key("text").String(note.line);
      json.EndObject();
    }
    json.EndArray();
  }
  json.Key("warnings").BeginArray();
  for (const CaseClash& clash : check.clashes) {
    json.BeginObject();
    json.Key("kind").String("case-clash");
    json.Key("path").String(clash.path);
    json.Key("other").String(clash.first);
    json.EndObject();
  }
  if (check.pruneRefused) {
    json.BeginObject();
    json.Key("kind").String("prune-refused");
    json.Key("minimum_files").Unsigned(kPruneMinimumManifestFiles);
    json.EndObject();
  }
  if (check.cutByLauncher) {
    json.BeginObject();
    json.Key("kind").String("too-large");
    json.Key("bytes").Unsigned(check.textBytes);
    json.Key("limit").Unsigned(platform::kMaxBodyBytes);
    json.EndObject();
  }
  if (check.cutOrAltered) {
    json.BeginObject();
    json.Key("kind").String("cut-or-altered");
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace miren::tools
