#include "patch/local_state.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace miren {
namespace {

constexpr char kVersionFile[] = "launcher\\version.txt";
constexpr char kPrunedFile[] = "launcher\\pruned.txt";
// Lines are read in pieces of at most this many characters, like a line
// buffer of 1024 bytes; a longer line yields several pieces.
constexpr size_t kLinePieceChars = 1023;
// A digest, two one-digit numbers, a one-character path, blanks and CR LF.
// Lines a save writes at a time.
constexpr std::size_t kSavePieceBytes = 65536;
constexpr std::uint64_t kShortestCacheLine = 32 + 1 + 1 + 1 + 1 + 1 + 1 + 2;

// The file's text as a text-mode stream reads it: CR LF becomes LF. Anything
// but a regular file (a pipe, a device) reads as missing, without waiting.
bool ReadStateFile(std::string_view gameFolder, const char* relativePath, std::string* text) {
  std::string raw;
  if (!platform::ReadWholeFile(platform::NativePath(gameFolder, relativePath), &raw)) return false;
  text->clear();
  text->reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text->push_back(raw[i]);
  }
  return true;
}

// Every line ends in CR LF, on every target, so the files are the same
// wherever they were written. Replaced whole: a link or pipe at the name is
// replaced rather than written through (or waited on), and a full disk
// keeps the old file.
bool WriteStateFile(std::string_view gameFolder, const char* relativePath,
                    const std::string& lines) {
  platform::CreateFolder(platform::NativePath(gameFolder, "launcher"));
  return platform::ReplaceFileWhole(platform::NativePath(gameFolder, relativePath), lines);
}

// A leading signed decimal number (white space before it skipped); 0 when
// the text does not start with one or it does not fit.
std::int32_t ParseLeadingNumber(const std::string& text) {
  const char* p = text.c_str();
  while (IsSpaceAscii(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > std::int64_t{INT32_MAX} + 1) return 0;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return 0;
  return static_cast<std::int32_t>(value);
}

std::int32_t ReadVersionFile(std::string_view gameFolder, const char* relativePath) {
  std::string text;
  if (!ReadStateFile(gameFolder, relativePath, &text)) return 0;
  return ParseLeadingNumber(text);
}

bool WriteVersionFile(std::string_view gameFolder, const char* relativePath, std::int32_t version) {
  return WriteStateFile(gameFolder, relativePath, std::to_string(version) + "\r\n");
}

void LoadCacheLine(const std::string& piece, FileCache* cache) {
  FileCacheLine line;
  if (!ParseFileCacheLine(piece, &line)) return;
  // No digest of ours is longer; such a line cannot vouch for a file, and
  // without it the file is simply hashed again.
  if (std::strlen(line.md5) > DigestText::kMaxSize) return;
  // A key ends at a NUL byte, as it always has here; the uninstaller, which
  // deletes by these paths, refuses such a line instead.
  FileCacheEntry entry;
  entry.size = line.size;
  entry.lastWriteTime = line.lastWriteTime;
  entry.md5 = line.md5;
  cache->Set(LowerAscii(line.path.substr(0, line.path.find('\0'))), entry);
}

// Cuts the lines of the cache file out of the pieces it is read in, as a
// text-mode stream with a 1024-byte line buffer reads them: CR LF becomes LF
// and a longer line comes in pieces of kLinePieceChars.
class CacheLineReader {
 public:
  explicit CacheLineReader(FileCache* cache) : cache_(cache) {}

  void Feed(std::string_view bytes) {
    for (char c : bytes) {
      if (carriageReturn_) {
        carriageReturn_ = false;
        if (c != '\n') Take('\r');
      }
      if (c == '\r') {
        carriageReturn_ = true;
      } else {
        Take(c);
      }
    }
  }

  void Finish() {
    if (carriageReturn_) Take('\r');
    carriageReturn_ = false;
    if (!line_.empty()) Flush();
  }

 private:
  void Take(char c) {
    line_.push_back(c);
    if (c == '\n' || line_.size() == kLinePieceChars) Flush();
  }

  void Flush() {
    LoadCacheLine(line_, cache_);
    line_.clear();
  }

  FileCache* cache_;
  std::string line_;
  bool carriageReturn_ = false;  // the last byte was a CR, kept back until the next
};

// Appends the cache line of a manifest file; false when it has none.
bool AppendCacheLine(std::string_view path, const FileCache& cache, std::string* lines) {
  auto it = cache.find(LowerAscii(path));
  if (it == cache.end()) return false;
  const FileCacheEntry entry = (*it).second;
  // A line without a digest would shift its fields when read back.
  if (entry.md5.empty()) return false;
  *lines += entry.md5;
  *lines += ' ';
  *lines += std::to_string(entry.size);
  *lines += ' ';
  *lines += std::to_string(entry.lastWriteTime);
  *lines += ' ';
  *lines += path;
  *lines += "\r\n";
  return true;
}

// Compares the bytes of a cache file, piece by piece, with the lines a save
// would write, making one line at a time.
class CacheTextComparer {
 public:
  CacheTextComparer(const ManifestFileList& files, const FileCache& cache)
      : files_(files), cache_(cache) {}

  // False at the first difference.
  bool Matches(std::string_view piece) {
    while (!piece.empty()) {
      if (offset_ == line_.size() && !NextLine()) return false;  // the file says more
      const size_t n = std::min(piece.size(), line_.size() - offset_);
      if (piece.substr(0, n) != std::string_view(line_).substr(offset_, n)) return false;
      offset_ += n;
      piece.remove_prefix(n);
    }
    return true;
  }

  // After every piece matched: true when no line is left unsaid.
  bool MatchedAll() { return offset_ == line_.size() && !NextLine(); }

 private:
  bool NextLine() {
    line_.clear();
    offset_ = 0;
    while (next_ < files_.size()) {
      if (AppendCacheLine(files_.Path(next_++), cache_, &line_)) return true;
    }
    return false;
  }

  const ManifestFileList& files_;
  const FileCache& cache_;
  size_t next_ = 0;  // the next manifest file to make a line of
  std::string line_;
  size_t offset_ = 0;  // bytes of line_ already matched
};

}  // namespace

bool ParseFileCacheLine(const std::string& line, FileCacheLine* parsed) {
  int restOffset = 0;
  if (std::sscanf(line.c_str(), "%63s %llu %llu %n", parsed->md5, &parsed->size,
                  &parsed->lastWriteTime, &restOffset) < 3 ||
      restOffset <= 0) {
    return false;
  }
  std::string_view rest = std::string_view(line).substr(static_cast<size_t>(restOffset));
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
  parsed->path = rest;
  return true;
}

void LoadFileCache(std::string_view gameFolder, FileCache* cache) {
  const std::string path = platform::NativePath(gameFolder, kFileCacheFile);
  platform::FileAttributes attributes;
  if (!platform::GetFileAttributes(path, &attributes)) return;
  // Room for as many entries as lines of ours the file can hold; keys are
  // shorter than the file.
  cache->reserve(static_cast<size_t>(attributes.size / kShortestCacheLine) + 1,
                 static_cast<size_t>(attributes.size));
  CacheLineReader reader(cache);
  const auto feed = [&reader](std::string_view piece) {
    reader.Feed(piece);
    return true;
  };
  if (!platform::ReadFileInPieces(path, feed)) return;
  reader.Finish();
}

void SaveFileCache(std::string_view gameFolder, const ManifestFileList& files,
                   const FileCache& cache) {
  // An unchanged folder's cache file already holds every line: it is left as
  // it is, and the text is never held whole.
  CacheTextComparer comparer(files, cache);
  if (platform::ReadFileInPieces(
          platform::NativePath(gameFolder, kFileCacheFile),
          [&comparer](std::string_view piece) { return comparer.Matches(piece); }) &&
      comparer.MatchedAll()) {
    return;
  }

  // Written in pieces: the text of a large cache is never held whole.
  platform::CreateFolder(platform::NativePath(gameFolder, "launcher"));
  platform::ReplaceFileWholeInPieces(platform::NativePath(gameFolder, kFileCacheFile),
                                     [&files, &cache](const platform::PieceWriter& write) {
                                       std::string lines;
                                       for (std::size_t i = 0; i < files.size(); ++i) {
                                         AppendCacheLine(files.Path(i), cache, &lines);
                                         if (lines.size() >= kSavePieceBytes) {
                                           if (!write(lines)) return false;
                                           lines.clear();
                                         }
                                       }
                                       return write(lines);
                                     });
}

std::int32_t ReadLocalVersion(std::string_view gameFolder) {
  return ReadVersionFile(gameFolder, kVersionFile);
}

bool WriteLocalVersion(std::string_view gameFolder, std::int32_t version) {
  return WriteVersionFile(gameFolder, kVersionFile, version);
}

std::int32_t ReadPrunedVersion(std::string_view gameFolder) {
  return ReadVersionFile(gameFolder, kPrunedFile);
}

void WritePrunedVersion(std::string_view gameFolder, std::int32_t version) {
  WriteVersionFile(gameFolder, kPrunedFile, version);
}

}  // namespace miren
