#include "patch/manifest.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <unordered_map>

#include "common/text.h"

namespace miren {
namespace {

// "file", a 32-character digest, a one-digit size and a one-character path,
// with the blanks between them.
constexpr size_t kShortestFileLine = 4 + 1 + 32 + 1 + 1 + 1 + 1;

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

// The checks every stored path passes.
bool IsSafeRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '\\') return false;
  if (Contains(path, ":") || HoldsControlByte(path)) return false;
  return !Contains("\\" + path + "\\", "\\..\\");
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

void ParseFile(LineReader* reader, PatchManifest* manifest) {
  std::string_view digest;
  std::uint64_t size = 0;
  if (!reader->ReadToken(&digest) || !reader->ReadUInt64(&size)) return;
  std::string_view rest = reader->Rest();
  size_t start = 0;
  while (start < rest.size() && IsBlankOrTab(rest[start])) ++start;
  if (digest.size() != 32 || start == rest.size()) return;
  char lowered[32];
  for (size_t i = 0; i < digest.size(); ++i) lowered[i] = LowerAsciiChar(digest[i]);
  ManifestFile file;
  file.md5 = std::string_view(lowered, digest.size());
  file.path.assign(rest.substr(start));
  ToBackslashes(&file.path);
  if (!IsSafeRelativePath(file.path) || !NamesAFile(file.path)) return;
  file.size = size;
  manifest->files.push_back(std::move(file));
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
  return path.find('/') == std::string_view::npos && IsSafeRelativePath(std::string(path)) &&
         NamesAFile(path);
}

std::string FindConflictingPath(const std::vector<ManifestFile>& files) {
  // Keyed by the paths themselves, compared without case: a large manifest
  // is checked without a lowered copy of every path.
  struct CaseFoldHash {
    size_t operator()(std::string_view text) const {
      std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
      for (char c : text)
        hash = (hash ^ static_cast<unsigned char>(LowerAsciiChar(c))) * 1099511628211ull;
      return static_cast<size_t>(hash);
    }
  };
  struct CaseFoldEqual {
    bool operator()(std::string_view a, std::string_view b) const {
      return EqualsIgnoreCaseAscii(a, b);
    }
  };
  std::unordered_map<std::string_view, const ManifestFile*, CaseFoldHash, CaseFoldEqual> first;
  first.reserve(files.size());
  for (const ManifestFile& file : files) {
    const auto [it, inserted] = first.emplace(file.path, &file);
    if (!inserted && (it->second->md5 != file.md5 || it->second->size != file.size)) {
      return file.path;
    }
  }
  const std::string_view suffix = kPartSuffix;
  for (const ManifestFile& file : files) {
    const std::string_view path = file.path;
    if (path.size() > suffix.size() &&
        EqualsIgnoreCaseAscii(path.substr(path.size() - suffix.size()), suffix) &&
        first.contains(path.substr(0, path.size() - suffix.size()))) {
      return file.path;
    }
  }
  return {};
}

bool ParseManifest(std::string_view text, PatchManifest* manifest) {
  // Room for as many files as the text could hold, so the list never grows
  // by copying itself; slots never filled are never touched.
  manifest->files.reserve(manifest->files.size() + text.size() / kShortestFileLine + 1);
  bool valid = false;
  size_t lineStart = 0;
  while (lineStart < text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    const size_t next = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = next;

    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    LineReader reader(line);
    std::string_view keyword;
    if (!reader.ReadToken(&keyword)) continue;
    if (keyword == "version") {
      reader.ReadInt32(&manifest->version);
      valid = true;
    } else if (keyword == "maintenance") {
      std::int32_t value = 0;
      reader.ReadInt32(&value);
      manifest->maintenance = value != 0;
    } else if (keyword == "remove") {
      ParseRemove(reader.Rest(), manifest);
    } else if (keyword == "prune") {
      ParsePrune(reader.Rest(), manifest);
    } else if (keyword == "file") {
      ParseFile(&reader, manifest);
    } else if (keyword == "delta") {
      ParseDelta(&reader, manifest);
    }
  }
  return valid;
}

}  // namespace miren
