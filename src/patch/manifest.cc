#include "patch/manifest.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "common/text.h"
#include "patch/line_splitter.h"

namespace miren {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over one line with the extraction rules of a C++ input stream:
// once an extraction fails, every later one fails too.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  bool failed() const { return failed_; }

  std::string_view Rest() const { return failed_ ? std::string_view() : line_.substr(pos_); }

  // operator>>(std::string&): skip white space, take up to the next one.
  bool ReadToken(std::string_view* token) {
    if (!SkipSpace()) return false;
    const size_t start = pos_;
    while (pos_ < line_.size() && !IsSpaceAscii(line_[pos_])) ++pos_;
    *token = line_.substr(start, pos_ - start);
    return true;
  }

  // operator>>(int&). Nothing left after the white space: the value is kept.
  // No digits: 0. Out of range: the nearest limit. Both of the latter fail.
  bool ReadInt32(std::int32_t* value) {
    bool negative = false;
    std::uint64_t magnitude = 0;
    bool overflow = false;
    if (!ReadMagnitude(&negative, &magnitude, &overflow)) {
      if (!failedWithoutValue_) *value = 0;
      return false;
    }
    const std::uint64_t limit = negative ? std::uint64_t{INT32_MAX} + 1 : INT32_MAX;
    if (overflow || magnitude > limit) {
      *value = negative ? INT32_MIN : INT32_MAX;
      failed_ = true;
      return false;
    }
    *value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                      : static_cast<std::int32_t>(magnitude);
    return true;
  }

  // operator>>(unsigned long long&): a leading '-' negates modulo 2^64.
  bool ReadUInt64(std::uint64_t* value) {
    bool negative = false;
    std::uint64_t magnitude = 0;
    bool overflow = false;
    if (!ReadMagnitude(&negative, &magnitude, &overflow)) {
      if (!failedWithoutValue_) *value = 0;
      return false;
    }
    if (overflow) {
      *value = std::numeric_limits<std::uint64_t>::max();
      failed_ = true;
      return false;
    }
    *value = negative ? 0 - magnitude : magnitude;
    return true;
  }

 private:
  bool SkipSpace() {
    if (failed_) return false;
    while (pos_ < line_.size() && IsSpaceAscii(line_[pos_])) ++pos_;
    if (pos_ == line_.size()) {
      failed_ = true;
      failedWithoutValue_ = true;
      return false;
    }
    return true;
  }

  bool ReadMagnitude(bool* negative, std::uint64_t* magnitude, bool* overflow) {
    failedWithoutValue_ = false;
    if (!SkipSpace()) return false;
    if (line_[pos_] == '+' || line_[pos_] == '-') {
      *negative = line_[pos_] == '-';
      ++pos_;
    }
    const size_t digitsStart = pos_;
    while (pos_ < line_.size() && IsDigit(line_[pos_])) {
      const std::uint64_t digit = static_cast<std::uint64_t>(line_[pos_] - '0');
      if (*magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) *overflow = true;
      *magnitude = *magnitude * 10 + digit;
      ++pos_;
    }
    if (pos_ == digitsStart) {
      failed_ = true;
      return false;
    }
    return true;
  }

  std::string_view line_;
  size_t pos_ = 0;
  bool failed_ = false;
  bool failedWithoutValue_ = false;
};

void ToBackslashes(std::string* path) { std::replace(path->begin(), path->end(), '/', '\\'); }

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Control bytes (NUL to 0x1F, DEL): NUL would cut the path short at the file
// system and hide a ".." component from the check; the others would reach
// terminals and reports raw, and no Windows name can hold them.
bool HoldsControlByte(std::string_view path) {
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// True when one of the '\'-separated names of `path` is `name`.
bool HasComponent(std::string_view path, std::string_view name) {
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('\\', start);
    if (path.substr(start, end == std::string_view::npos ? end : end - start) == name) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

// The checks every stored path passes.
bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '\\') return false;
  if (Contains(path, ":") || HoldsControlByte(path)) return false;
  return !HasComponent(path, "..");
}

// A file entry must name a file: a path ending in '\' names no file, and one
// whose last name is "." names its folder.
bool NamesAFile(std::string_view path) {
  return !path.ends_with('\\') && path != "." && !path.ends_with("\\.");
}

void ParseRemove(std::string_view rest, PatchManifest* manifest) {
  size_t start = 0;
  while (start < rest.size() && IsBlankOrTab(rest[start])) ++start;
  if (start == rest.size()) return;
  size_t end = rest.size();
  while (end > start && IsSpaceAscii(rest[end - 1])) --end;
  std::string path(rest.substr(start, end - start));
  ToBackslashes(&path);
  if (IsSafeRelativePath(path) && NamesAFile(path)) manifest->removeList.push_back(std::move(path));
}

void ParsePrune(std::string_view rest, PatchManifest* manifest) {
  size_t start = 0;
  while (start < rest.size() && IsBlankOrTab(rest[start])) ++start;
  size_t end = rest.size();
  while (end > start &&
         (IsBlankOrTab(rest[end - 1]) || rest[end - 1] == '\\' || rest[end - 1] == '/')) {
    --end;
  }
  if (start == end) return;
  std::string path(rest.substr(start, end - start));
  ToBackslashes(&path);
  if (path == "." || Contains("\\" + path + "\\", "\\.\\")) return;
  if (IsSafeRelativePath(path)) manifest->pruneList.push_back(std::move(path));
}

void ParseFile(LineReader* reader, PatchManifest* manifest, std::string* path) {
  std::string_view digest;
  std::uint64_t size = 0;
  if (!reader->ReadToken(&digest) || !reader->ReadUInt64(&size)) return;
  std::string_view rest = reader->Rest();
  size_t start = 0;
  while (start < rest.size() && IsBlankOrTab(rest[start])) ++start;
  if (digest.size() != 32 || start == rest.size()) return;
  char lowered[32];
  for (size_t i = 0; i < digest.size(); ++i) lowered[i] = LowerAsciiChar(digest[i]);
  path->assign(rest.substr(start));
  ToBackslashes(path);
  if (!IsSafeRelativePath(*path) || !NamesAFile(*path)) return;
  manifest->files.Add(*path, std::string_view(lowered, digest.size()), size);
}

// Only 64 hexadecimal digits name an index; anything else drops the line.
void ParseDelta(LineReader* reader, PatchManifest* manifest) {
  std::string_view digest;
  std::uint64_t size = 0;
  if (!reader->ReadToken(&digest) || !reader->ReadUInt64(&size)) return;
  std::string_view rest = reader->Rest();
  size_t start = 0;
  while (start < rest.size() && IsBlankOrTab(rest[start])) ++start;
  if (digest.size() != 64 || start == rest.size()) return;
  ManifestDelta delta;
  for (char c : digest) {
    const char lower = LowerAsciiChar(c);
    if (!IsDigit(lower) && (lower < 'a' || lower > 'f')) return;
    delta.indexSha256.push_back(lower);
  }
  delta.path.assign(rest.substr(start));
  ToBackslashes(&delta.path);
  if (!IsSafeRelativePath(delta.path) || !NamesAFile(delta.path)) return;
  delta.indexSize = size;
  manifest->deltas.push_back(std::move(delta));
}

}  // namespace

bool IsStorableFilePath(std::string_view path) {
  return path.find('/') == std::string_view::npos && IsSafeRelativePath(path) && NamesAFile(path);
}

std::string FindConflictingPath(const ManifestFileList& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::size_t first = files.FindWithoutCase(files.Path(i));
    if (first != i && (files.Md5(first) != files.Md5(i) || files.Size(first) != files.Size(i))) {
      return std::string(files.Path(i));
    }
  }
  const std::string_view suffix = kPartSuffix;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string_view path = files.Path(i);
    if (path.size() > suffix.size() &&
        EqualsIgnoreCaseAscii(path.substr(path.size() - suffix.size()), suffix) &&
        files.FindWithoutCase(path.substr(0, path.size() - suffix.size())) !=
            ManifestFileList::npos) {
      return std::string(path);
    }
  }
  return {};
}

void ManifestLineParser::Line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return;

  LineReader reader(line);
  std::string_view keyword;
  if (!reader.ReadToken(&keyword)) return;
  if (keyword == "version") {
    reader.ReadInt32(&manifest_->version);
    valid_ = true;
  } else if (keyword == "maintenance") {
    std::int32_t value = 0;
    reader.ReadInt32(&value);
    manifest_->maintenance = value != 0;
  } else if (keyword == "remove") {
    ParseRemove(reader.Rest(), manifest_);
  } else if (keyword == "prune") {
    ParsePrune(reader.Rest(), manifest_);
  } else if (keyword == "file") {
    ParseFile(&reader, manifest_, &path_);
  } else if (keyword == "delta") {
    ParseDelta(&reader, manifest_);
  }
}

bool ParseManifest(std::string_view text, PatchManifest* manifest) {
  ManifestLineParser parser(manifest);
  LineSplitter lines;
  const auto parse = [&parser](std::string_view line) { parser.Line(line); };
  lines.Feed(text, parse);
  lines.Finish(parse);
  return parser.valid();
}

}  // namespace miren
