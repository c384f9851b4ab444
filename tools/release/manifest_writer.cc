/*
 * Writes a manifest record as text and checks a text against the record it should hold.
 * FormatManifest puts out one line per entry and closes with the file count. VerifyManifestText
 * goes the other way through the launcher's own ParseManifest and compares field by field,
 * stopping at the first difference. Nothing is escaped on writing, so a path the parser would
 * change shows up only in the verification.
 */
#include "tools/release/manifest_writer.h"

#include "patch/manifest_end.h"
#include "platform/http.h"

namespace miren::tools {

std::string FormatManifest(const PatchManifest& manifest) {
  std::string text;
  text += "version " + std::to_string(manifest.version) + "\n";
  text += std::string("maintenance ") + (manifest.maintenance ? "1" : "0") + "\n";
  for (const ManifestFile& file : manifest.files) {
    text += "file " + file.md5.str() + " " + std::to_string(file.size) + " " + file.path + "\n";
  }
  for (const std::string& path : manifest.removeList) text += "remove " + path + "\n";
  for (const std::string& folder : manifest.pruneList) text += "prune " + folder + "\n";
  // Last, so a launcher can tell this text from one cut on the way.
  text += ManifestEndLine(manifest.files.size());
  return text;
}

bool VerifyManifestText(std::string_view text, const PatchManifest& expected, std::string* error) {
  // The launcher stops reading a fetched text past this size: it would see a
  // manifest cut somewhere inside a line.
  if (text.size() > platform::kMaxBodyBytes) {
    *error = "the manifest is " + std::to_string(text.size()) +
             " bytes; the launcher reads no more than " + std::to_string(platform::kMaxBodyBytes);
    return false;
  }
  if (!CheckManifestEnd(text, error)) return false;
  PatchManifest parsed;
  if (!ParseManifest(text, &parsed)) {
    *error = "the launcher finds no version line";
    return false;
  }
  if (parsed.version != expected.version || parsed.maintenance != expected.maintenance) {
    *error = "the launcher reads another version or maintenance flag";
    return false;
  }
  // Goes by index, so order matters as well as content. The bounds test comes first in the
  // condition: when the parser returned fewer files, the first one it lacks is named instead of
  // reading past the end.
  for (size_t i = 0; i < expected.files.size(); ++i) {
    const ManifestFile& want = expected.files[i];
    if (i >= parsed.files.size() || parsed.files[i].path != want.path ||
        parsed.files[i].md5 != want.md5 || parsed.files[i].size != want.size) {
      *error = "the launcher would misread the entry for " + want.path;
      return false;
    }
  }
  // The loop has already refused a shorter list, so a difference in count can only mean extra
  // entries.
  if (parsed.files.size() != expected.files.size()) {
    *error = "the launcher reads more file entries than were written";
    return false;
  }
  if (parsed.removeList != expected.removeList) {
    *error = "the launcher would misread a remove entry";
    return false;
  }
  if (parsed.pruneList != expected.pruneList) {
    *error = "the launcher would misread a prune entry";
    return false;
  }
  return true;
}

}  // namespace miren::tools
