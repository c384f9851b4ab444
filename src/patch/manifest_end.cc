#include "patch/manifest_end.h"

#include <cstdint>

#include "common/text.h"
#include "patch/line_splitter.h"

namespace miren {
namespace {

std::string_view Keyword(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsSpaceAscii(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsSpaceAscii(line[end])) ++end;
  return line.substr(start, end - start);
}

bool IsBlank(std::string_view line) {
  for (char c : line) {
    if (!IsSpaceAscii(c)) return false;
  }
  return true;
}

// The count after "end": decimal digits only, then nothing but blanks.
bool ReadCount(std::string_view line, std::uint64_t* count) {
  std::size_t at = 0;
  while (at < line.size() && IsSpaceAscii(line[at])) ++at;
  at += 3;  // "end"
  while (at < line.size() && IsSpaceAscii(line[at])) ++at;
  const std::size_t digits = at;
  std::uint64_t value = 0;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
    if (value > (UINT64_MAX - 9) / 10) return false;
    value = value * 10 + static_cast<std::uint64_t>(line[at] - '0');
    ++at;
  }
  if (at == digits || !IsBlank(line.substr(at))) return false;
  *count = value;
  return true;
}

}  // namespace

std::string ManifestEndLine(std::size_t fileLines) {
  return "end " + std::to_string(fileLines) + "\n";
}

void ManifestEndCheck::Line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (seenEnd_) {
    if (IsBlank(line)) return;
    // Comments too: nothing but the signature may follow the end.
    if (Keyword(line) != "signature" || seenSignature_) whole_ = false;
    seenSignature_ = true;
    return;
  }
  if (line.empty() || line.front() == '#') return;
  const std::string_view keyword = Keyword(line);
  if (keyword == "file") {
    ++fileLines_;
  } else if (keyword == "end") {
    seenEnd_ = true;
    if (!ReadCount(line, &declared_)) whole_ = false;
  }
}

bool ManifestEndCheck::Holds() const { return !seenEnd_ || (whole_ && declared_ == fileLines_); }

bool CheckManifestEnd(std::string_view text, std::string* error) {
  ManifestEndCheck check;
  LineSplitter lines;
  const auto visit = [&check](std::string_view line) { check.Line(line); };
  lines.Feed(text, visit);
  lines.Finish(visit);
  if (check.Holds()) return true;
  *error = kManifestCutError;
  return false;
}

}  // namespace miren
