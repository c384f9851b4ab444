/*
 * Walks a manifest text and collects a note for lines the launcher's parser does not use.
 * FindUnusedLines cuts off the keyword with TakeToken, gives file, remove and prune lines one at a
 * time to ParseManifest, and asks an Explain function for a reason only when the parser kept
 * nothing. The parser alone decides; an empty reason from an Explain function still ends in a
 * note.
 */
#include "tools/release/manifest_lines.h"

#include <cstdint>
#include <limits>

#include "common/text.h"
#include "patch/manifest.h"
#include "tools/release/path_rules.h"

namespace miren::tools {
namespace {

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlankOrTab(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view SkipSpace(std::string_view text) {
  while (!text.empty() && IsSpaceAscii(text.front())) text.remove_prefix(1);
  return text;
}

// Skips white space, then cuts the next word off the front of *text. The rest keeps the white
// space that ended the word: " file abc" gives "file" and leaves " abc". With nothing left the
// token is empty.
std::string_view TakeToken(std::string_view* text) {
  *text = SkipSpace(*text);
  size_t end = 0;
  while (end < text->size() && !IsSpaceAscii((*text)[end])) ++end;
  const std::string_view token = text->substr(0, end);
  text->remove_prefix(end);
  return token;
}

// Reads the size as the parser does: its digits end where the path may begin
// ("12:x" is the size 12 and the path ":x").
std::string ExplainFileLine(std::string_view rest) {
  const std::string_view digest = TakeToken(&rest);
  if (digest.empty()) return "no digest";
  rest = SkipSpace(rest);
  size_t end = !rest.empty() && (rest.front() == '+' || rest.front() == '-') ? 1 : 0;
  const size_t digitsStart = end;
  std::uint64_t size = 0;
  bool outOfRange = false;
  for (; end < rest.size() && rest[end] >= '0' && rest[end] <= '9'; ++end) {
    const auto digit = static_cast<std::uint64_t>(rest[end] - '0');
    // Tests before multiplying, because the product would wrap. After 1844674407370955161 a digit
    // 5 still gives the largest 64-bit value, while a 6 lowers the limit to 1844674407370955160
    // and sets the flag, which stays set.
    if (size > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) outOfRange = true;
    size = size * 10 + digit;
  }
  if (end == digitsStart) return "no size";
  if (outOfRange) return "the size does not fit 64 bits";
  // Only the length is judged here. A wrong digest of 32 characters goes on to the path check, and
  // if the path is fine too, FindUnusedLines fills in its general reason.
  if (digest.size() != 32) {
    return "the digest has " + std::to_string(digest.size()) + " characters, not 32";
  }
  const std::string_view path = SkipBlanks(rest.substr(end));
  if (path.empty()) return "no path";
  return DescribePathProblem(WithBackslashes(path), ManifestPathKind::kFile);
}

// Trims the end first, as the launcher does; otherwise the reason would blame trailing white space
// that is not why the line was dropped.
std::string ExplainRemoveLine(std::string_view rest) {
  std::string_view path = SkipBlanks(rest);
  while (!path.empty() && IsSpaceAscii(path.back())) path.remove_suffix(1);
  if (path.empty()) return "no path";
  return DescribePathProblem(WithBackslashes(path), ManifestPathKind::kRemove);
}

std::string ExplainPruneLine(std::string_view rest) {
  std::string_view path = SkipBlanks(rest);
  while (!path.empty() &&
         (IsBlankOrTab(path.back()) || path.back() == '\\' || path.back() == '/')) {
    path.remove_suffix(1);
  }
  if (path.empty()) return "no folder";
  if (path == ".") return "the folder is \".\" (the whole game folder)";
  return DescribePathProblem(WithBackslashes(path), ManifestPathKind::kPrune);
}

}  // namespace

std::vector<ManifestLineNote> FindUnusedLines(std::string_view text) {
  std::vector<ManifestLineNote> notes;
  size_t lineStart = 0;
  size_t lineNumber = 0;
  while (lineStart < text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    const size_t next = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view rawLine = text.substr(lineStart, lineEnd - lineStart);
    std::string_view line = rawLine;
    lineStart = next;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    std::string_view rest = line;
    const std::string_view keyword = TakeToken(&rest);
    // "end" closes the manifest; whether it holds is checked on its own.
    if (keyword.empty() || keyword == "version" || keyword == "maintenance" || keyword == "end") {
      continue;
    }
    // A signed manifest's lines: launchers with a key read them, and status
    // describes the signature on a line of its own.
    if (keyword == "sha256" || keyword == "signed" || keyword == "signature") continue;
    ManifestLineNote note;
    note.lineNumber = lineNumber;
    note.line.assign(line);
    if (keyword != "file" && keyword != "remove" && keyword != "prune") {
      note.reason = "unknown keyword \"" + std::string(keyword) + "\"";
      notes.push_back(std::move(note));
      continue;
    }
    // The launcher's parser decides; one line at a time, since lines do not
    // depend on each other.
    PatchManifest single;
    // The result is ignored: a single line has no "version" line, so only the filled lists tell
    // whether it was taken.
    ParseManifest(rawLine, &single);
    if (!single.files.empty() || !single.removeList.empty() || !single.pruneList.empty()) continue;
    note.dropped = true;
    note.reason = keyword == "file"     ? ExplainFileLine(rest)
                  : keyword == "remove" ? ExplainRemoveLine(rest)
                                        : ExplainPruneLine(rest);
    if (note.reason.empty()) note.reason = "the launcher does not accept it";
    notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace miren::tools
