/*
 * Explains why the launcher would not read a path back unchanged. DescribePathProblem tries
 * specific reasons first and ends by asking ParserKeepsPath, which runs the real parser on a line
 * made for the path, so an empty answer rests on the parser itself. DescribeFileCacheProblem
 * covers a separate limit, that of the launcher's file cache.
 */
#include "tools/release/path_rules.h"

#include <algorithm>

#include "common/text.h"
#include "patch/manifest.h"

namespace miren::tools {
namespace {

// Compares whole components, so "a..b\..c" has no ".." while "a\..\b" does. After a trailing '\'
// start equals the path's size, which substr allows; the last component is then empty.
bool HasComponent(std::string_view path, std::string_view component) {
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('\\', start);
    if (path.substr(start, end == std::string_view::npos ? end : end - start) == component) {
      return true;
    }
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

}  // namespace

std::string WithBackslashes(std::string_view path) {
  std::string turned(path);
  std::replace(turned.begin(), turned.end(), '/', '\\');
  return turned;
}

// The first match wins, so the order counts: the empty path must go first because front() and
// back() need a character, and line breaks and leading tabs are named before the general control
// byte test would catch them.
std::string DescribePathProblem(std::string_view path, ManifestPathKind kind) {
  if (path.empty()) return "the path is empty";
  if (path.find('\0') != std::string_view::npos) return "it holds a zero byte";
  if (path.find_first_of("\r\n") != std::string_view::npos) return "it holds a line break";
  if (IsBlankOrTab(path.front())) return "it starts with a blank";
  if (std::any_of(path.begin(), path.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // names would count as control bytes.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
      })) {
    return "it holds a control byte";
  }
  if (path.front() == '\\' || path.front() == '/') return "it starts with a separator (absolute)";
  if (path.find(':') != std::string_view::npos) return "it holds ':'";
  if (path.find('/') != std::string_view::npos) return "it holds '/', which becomes '\\'";
  if (HasComponent(path, "..")) return "it has a \"..\" component";
  if (kind == ManifestPathKind::kPrune) {
    if (HasComponent(path, ".")) return "it has a \".\" component";
    if (path.back() == '\\' || IsBlankOrTab(path.back())) {
      return "it ends with a separator or a blank";
    }
  }
  if (kind == ManifestPathKind::kRemove && IsSpaceAscii(path.back())) {
    return "it ends with white space, which the launcher trims";
  }
  // Catches whatever the tests above do not know.
  if (!ParserKeepsPath(path, kind)) return "the launcher reads it differently";
  return "";
}

std::string DescribeFileCacheProblem(std::string_view path) {
  // A cache line is "<md5> <size> <time> <path>": 32 characters, two numbers
  // of up to 20 digits and three blanks before the path, read back in pieces
  // of 1023 characters (the line end may go to the next piece).
  constexpr std::size_t kLongestCachedPath = 1023 - (32 + 1 + 20 + 1 + 20 + 1);
  if (!path.empty() && IsSpaceAscii(path.front())) {
    return "it starts with white space, which the launcher's file cache drops";
  }
  // The limit comes to 1023 - 75 = 948 bytes, so a path of 948 still fits and one of 949 does not.
  if (path.size() > kLongestCachedPath) {
    return "it is longer than " + std::to_string(kLongestCachedPath) +
           " bytes, more than a line of the launcher's file cache holds";
  }
  return "";
}

bool ParserKeepsPath(std::string_view path, ManifestPathKind kind) {
  std::string line;
  switch (kind) {
    case ManifestPathKind::kFile:
      // The digest length and the size are valid, so the path alone decides whether the line is
      // kept.
      line = "file 00000000000000000000000000000000 0 ";
      break;
    case ManifestPathKind::kRemove:
      line = "remove ";
      break;
    case ManifestPathKind::kPrune:
      line = "prune ";
      break;
  }
  line.append(path);
  if (line.find('\n') != std::string::npos) return false;
  PatchManifest parsed;
  ParseManifest(line, &parsed);
  switch (kind) {
    case ManifestPathKind::kFile:
      // A dropped path gives no entry and a changed one fails the comparison; both count as not
      // kept.
      return parsed.files.size() == 1 && parsed.files[0].path == path;
    case ManifestPathKind::kRemove:
      return parsed.removeList.size() == 1 && parsed.removeList[0] == path;
    case ManifestPathKind::kPrune:
      return parsed.pruneList.size() == 1 && parsed.pruneList[0] == path;
  }
  return false;
}

}  // namespace miren::tools
