// The manifest's "delta" lines and the store's record of published releases.
#include <algorithm>
#include <map>

#include "common/text.h"
#include "patch/delta/store_layout.h"
#include "platform/file_copy.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_error.h"
#include "tools/output/output_text.h"
#include "tools/release/delta_store.h"
#include "tools/release/native_folder.h"

namespace miren::tools {
namespace {

struct TextLine {
  std::string_view text;  // without its line end
  std::string_view end;   // "\n", "\r\n" or empty at the end of the text
};

std::vector<TextLine> SplitLines(std::string_view text) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::size_t contentEnd = end;
    if (contentEnd > start && text[contentEnd - 1] == '\r') --contentEnd;
    lines.push_back(
        {text.substr(start, contentEnd - start), text.substr(contentEnd, next - contentEnd)});
    start = next;
  }
  return lines;
}

std::string_view Keyword(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsSpaceAscii(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsSpaceAscii(line[end])) ++end;
  return line.substr(start, end - start);
}

// The path of a "file" line as the line spells it ('/' or '\').
std::string_view FileLinePath(std::string_view line) {
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) {  // keyword, digest, size
    while (at < line.size() && IsSpaceAscii(line[at])) ++at;
    while (at < line.size() && !IsSpaceAscii(line[at])) ++at;
  }
  while (at < line.size() && IsBlankOrTab(line[at])) ++at;
  return line.substr(at);
}

std::string Backslashed(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

}  // namespace

bool WithDeltaLines(std::string_view manifestText, const std::vector<ManifestDelta>& deltas,
                    std::string* result, std::string* error) {
  const std::vector<TextLine> lines = SplitLines(manifestText);
  std::string lineEnd = "\n";
  std::map<std::string, std::string_view> spelling;  // parsed path -> as its line writes it
  bool signedText = false;
  for (const TextLine& line : lines) {
    if (line.end == "\r\n") lineEnd = "\r\n";
    const std::string_view keyword = Keyword(line.text);
    if (keyword == "file") {
      const std::string_view path = FileLinePath(line.text);
      spelling.emplace(Backslashed(path), path);
    }
    if (keyword == "signature") signedText = true;
  }
  std::string added;
  for (const ManifestDelta& delta : deltas) {
    const auto it = spelling.find(delta.path);
    const std::string_view path = it == spelling.end() ? std::string_view(delta.path) : it->second;
    added += "delta " + delta.indexSha256 + " " + std::to_string(delta.indexSize) + " " +
             std::string(path) + lineEnd;
  }
  std::string text;
  bool placed = false;
  for (const TextLine& line : lines) {
    const std::string_view keyword = Keyword(line.text);
    if (line.text.empty() || line.text.front() == '#' || keyword != "delta") {
      if (!placed && (keyword == "signed" || keyword == "end" || keyword == "signature")) {
        text += added;
        placed = true;
      }
      text.append(line.text);
      // The last line gets an end before lines go after it.
      text.append(line.end.empty() && !placed && !added.empty() ? std::string_view(lineEnd)
                                                                : line.end);
    }
  }
  if (!placed) text += added;
  if (signedText && text != manifestText) {
    *error =
        "the manifest is signed and lacks these \"delta\" lines; sign it again after adding them";
    return false;
  }
  *result = std::move(text);
  return true;
}

bool RecordRelease(const std::string& webRoot, std::int32_t version,
                   const std::vector<ManifestDelta>& deltas, std::string* error) {
  const std::string root = WithTrailingSeparator(webRoot);
  const std::string folder =
      platform::NativePath(root, std::string(delta::kStoreFolder) + "\\releases");
  if (!platform::CreateFolder(folder)) {
    *error = "cannot create the folder " + folder + ": " + platform::LastSystemErrorText();
    return false;
  }
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, &entries)) {
    *error = CannotReadFolder(folder);
    return false;
  }
  std::uint64_t last = 0;
  for (const platform::FolderEntry& entry : entries) {
    if (entry.name.size() == 12 && entry.name.ends_with(".txt")) {
      last = std::max<std::uint64_t>(last, std::strtoull(entry.name.c_str(), nullptr, 10));
    }
  }
  std::string name = std::to_string(last + 1);
  name = std::string(8 - std::min<std::size_t>(8, name.size()), '0') + name + ".txt";
  std::string text = "version " + std::to_string(version) + "\n";
  for (const ManifestDelta& delta : deltas) text += "index " + delta.indexSha256 + "\n";
  const std::string path = folder + platform::kNativeSeparator + name;
  return platform::WriteNewFile(path, text, error);
}

}  // namespace miren::tools
