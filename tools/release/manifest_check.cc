#include "tools/release/manifest_check.h"

#include <map>

#include "common/text.h"
#include "patch/prune.h"
#include "platform/http.h"
#include "tools/output/output_text.h"
#include "tools/output/progress_bar.h"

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
  PatchManifest launcherView;
  check.rejection = ReadManifestAsLauncher(text, &launcherView);
  return check;
}

std::string DescribeRejection(const ManifestRejection& rejection, std::string_view source) {
  std::string why;
  switch (rejection.kind) {
    case ManifestRejectionKind::kNone:
      return {};
    case ManifestRejectionKind::kTooLarge:
      why = "it is longer than the " + std::to_string(platform::kMaxBodyBytes) +
            " bytes the launcher reads";
      break;
    case ManifestRejectionKind::kNoVersion:
      why = "it has no \"version\" line";
      break;
    case ManifestRejectionKind::kCutOrAltered:
      why = "its \"end\" line does not count its file lines or is not last";
      break;
    case ManifestRejectionKind::kConflictingPath:
      why = Printable(rejection.path) + " is listed twice with other digests or sizes";
      break;
    case ManifestRejectionKind::kDownloadName:
      why =
          "the launcher downloads another listed file under the name " + Printable(rejection.path);
      break;
  }
  return Printable(source) + ": the launcher refuses it (\"" + rejection.LauncherText() +
         "\"): " + why;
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
}

void WriteManifestCheckJson(const ManifestCheck& check, JsonWriter& json,
                            const std::vector<std::string>& moreWarnings) {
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
  for (const std::string& kind : moreWarnings)
    json.BeginObject().Key("kind").String(kind).EndObject();
  json.EndArray();
  json.Key("accepted").Bool(!check.rejection.rejected());
  json.Key("rejection");
  if (!check.rejection.rejected()) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("kind").String(RejectionKindName(check.rejection.kind));
  json.Key("path").String(check.rejection.path);
  json.Key("message").String(check.rejection.LauncherText());
  json.EndObject();
}

}  // namespace miren::tools
