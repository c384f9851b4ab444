#include "gamefiles/profile.h"

#include <cstddef>
#include <vector>

#include "common/text.h"
#include "common/unicode.h"
#include "platform/files.h"

namespace miren {
namespace {

// One line of the file: [begin, end) is its text, `next` where the line
// after it starts (past its terminator).
struct Line {
  size_t begin;
  size_t end;
  size_t next;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) {
      lines.push_back({begin, text.size(), text.size()});
      break;
    }
    size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    lines.push_back({begin, end, next});
    begin = next;
  }
  return lines;
}

std::string_view TrimProfileBlanks(std::string_view text) { return TrimCharacters(text, " \t"); }

// The section name of a header line ("[name]"), or false for any other line.
bool ProfileSectionName(std::string_view line, std::string_view* name) {
  const std::string_view trimmed = TrimProfileBlanks(line);
  if (trimmed.empty() || trimmed.front() != '[') return false;
  const size_t close = trimmed.rfind(']');
  if (close == std::string_view::npos || close == 0) return false;
  *name = TrimProfileBlanks(trimmed.substr(1, close - 1));
  return true;
}

// Splits a "key=value" line; comments and lines without '=' are no key lines.
bool KeyAndValue(std::string_view line, std::string_view* key, std::string_view* value) {
  const std::string_view trimmed = TrimProfileBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';') return false;
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return false;
  *key = TrimProfileBlanks(trimmed.substr(0, equals));
  *value = TrimProfileBlanks(trimmed.substr(equals + 1));
  return true;
}

// Where a key is, or where it would go, in the first section of that name.
struct KeyPlace {
  bool sectionFound = false;
  bool keyFound = false;
  size_t keyLine = 0;          // when keyFound
  size_t lastContentLine = 0;  // the header or the section's last non-blank line
  std::string_view key;        // when keyFound: as the file spells it
  std::string_view value;      // when keyFound
};

KeyPlace FindKey(std::string_view text, const std::vector<Line>& lines, std::string_view section,
                 std::string_view key) {
  KeyPlace place;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
    std::string_view name;
    if (ProfileSectionName(line, &name)) {
      if (place.sectionFound) break;
      if (EqualsIgnoreCaseAscii(name, section)) {
        place.sectionFound = true;
        place.lastContentLine = i;
      }
      continue;
    }
    if (!place.sectionFound) continue;
    if (!TrimProfileBlanks(line).empty()) place.lastContentLine = i;
    std::string_view lineKey;
    std::string_view value;
    if (KeyAndValue(line, &lineKey, &value) && EqualsIgnoreCaseAscii(lineKey, key)) {
      place.keyFound = true;
      place.keyLine = i;
      place.key = lineKey;
      place.value = value;
      return place;
    }
  }
  return place;
}

// New lines follow the file's own line ends; a new file gets CR LF.
std::string_view LineEnd(std::string_view text) {
  const size_t first = text.find_first_of("\r\n");
  if (first == std::string_view::npos) return "\r\n";
  if (text[first] == '\n') return "\n";
  if (first + 1 < text.size() && text[first + 1] == '\n') return "\r\n";
  return "\r";
}

// A value enclosed in a pair of double or of single quotes reads without them.
std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

unsigned DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return 16;
}

// Leading digits after an optional sign, decimal or, after "0x", hexadecimal.
std::uint32_t ParseUnsigned(std::string_view value) {
  value = Unquoted(value);
  size_t i = 0;
  while (i < value.size() && IsSpaceAscii(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  unsigned base = 10;
  if (i + 1 < value.size() && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  std::uint32_t number = 0;
  for (; i < value.size() && DigitValue(value[i]) < base; ++i) {
    number = number * base + DigitValue(value[i]);
  }
  return negative ? 0u - number : number;
}

// How a profile file is stored: 8-bit text, 8-bit text behind a UTF-8 mark,
// or UTF-16 (little-endian, behind its mark) as the profile functions keep
// files that begin with that mark.
enum class Encoding { kBytes, kUtf8Marked, kUtf16 };

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

// The file's text as UTF-8 without its mark.
Encoding Decode(std::string* text) {
  if (text->starts_with(kUtf16Mark)) {
    std::u16string wide;
    for (size_t i = kUtf16Mark.size(); i + 1 < text->size(); i += 2) {
      wide.push_back(static_cast<char16_t>(static_cast<unsigned char>((*text)[i]) |
                                           (static_cast<unsigned char>((*text)[i + 1]) << 8)));
    }
    *text = Utf16ToUtf8(wide);
    return Encoding::kUtf16;
  }
  if (text->starts_with(kUtf8Mark)) {
    text->erase(0, kUtf8Mark.size());
    return Encoding::kUtf8Marked;
  }
  return Encoding::kBytes;
}

std::string Encode(const std::string& text, Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf16: {
      std::string bytes(kUtf16Mark);
      for (char16_t unit : Utf8ToUtf16(text)) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
      }
      return bytes;
    }
    case Encoding::kUtf8Marked:
      return std::string(kUtf8Mark) + text;
    case Encoding::kBytes:
      break;
  }
  return text;
}

}  // namespace

std::uint32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue, const std::string& path) {
  const std::uint32_t fallback = static_cast<std::uint32_t>(defaultValue);
  std::string text;
  if (!platform::ReadWholeFile(path, &text)) return fallback;
  Decode(&text);
  const KeyPlace place = FindKey(text, SplitLines(text), section, key);
  if (!place.keyFound || place.value.empty()) return fallback;
  return ParseUnsigned(place.value);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path) {
  std::string text;
  platform::FileAttributes attributes;
  if (!platform::ReadWholeFile(path, &text) && platform::GetFileAttributes(path, &attributes)) {
    return false;  // there, but unreadable: never replace what cannot be kept
  }
  const Encoding encoding = Decode(&text);
  const std::vector<Line> lines = SplitLines(text);
  const KeyPlace place = FindKey(text, lines, section, key);
  const std::string eol(LineEnd(text));
  std::string keyLine;
  if (place.keyFound) {
    const Line& line = lines[place.keyLine];
    keyLine.append(place.key).append("=").append(value);
    text.replace(line.begin, line.end - line.begin, keyLine);
  } else if (place.sectionFound) {
    keyLine.append(key).append("=").append(value);
    const Line& after = lines[place.lastContentLine];
    if (after.next == after.end) {
      text.insert(after.end, eol + keyLine);  // the last line had no line end
    } else {
      text.insert(after.next, keyLine + eol);
    }
  } else {
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text.append(eol);
    text.append("[").append(section).append("]").append(eol);
    text.append(key).append("=").append(value).append(eol);
  }
  return platform::ReplaceFileContents(path, Encode(text, encoding));
}

}  // namespace miren
