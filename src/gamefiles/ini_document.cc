#include "gamefiles/ini_document.h"

#include <utility>

#include "common/text.h"
#include "gamefiles/encrypted_text_file.h"
#include "gamefiles/string_file.h"
#include "platform/files.h"
#include "platform/system_error.h"

namespace miren {
namespace {

constexpr int kWrittenVersion = 5;
// What text editors put in front of a file they save as UTF-8.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// True when the file begins with a little-endian encryption version.
bool BeginsWithVersion(const std::string& path) {
  std::string head;
  return platform::ReadFileHead(path, 4, &head, nullptr) && EncryptionVersionOf(head).has_value();
}

std::string_view TrimBlanks(std::string_view text) { return TrimCharacters(text, kBlanks); }

// The section name of a header line ("[name]" after trimming), or false.
bool SectionName(std::string_view trimmed, std::string_view* name) {
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return false;
  *name = trimmed.substr(1, trimmed.size() - 2);
  return true;
}

}  // namespace

bool CIniDocument::Load(const std::string& path, const WarningSink& warnings, std::string* error) {
  path_ = path;
  lines_.clear();
  loaded_ = false;
  byteOrderMark_ = false;
  encrypted_ = BeginsWithVersion(path);
  CStringFile reader(kIniReaderBufferSize, warnings);
  if (!reader.Open(path, encrypted_, error)) return false;
  std::string line;
  while (reader.GetNextLine(&line) != 0) lines_.push_back(line);
  if (!reader.error().empty()) {
    // Half a document would lose the rest at the next save.
    lines_.clear();
    if (error != nullptr) *error = path + ": " + reader.error();
    return false;
  }
  reader.Close();
  // Skipped, or the first section header would not be one; kept for Save.
  byteOrderMark_ = !lines_.empty() && lines_.front().starts_with(kByteOrderMark);
  if (byteOrderMark_) {
    lines_.front().erase(0, kByteOrderMark.size());
    if (lines_.front().empty()) lines_.erase(lines_.begin());
  }
  loaded_ = true;
  return true;
}

bool CIniDocument::SplitKeyValue(std::string_view line, std::string* key, std::string* value) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos || equals == 0) return false;
  *key = std::string(TrimBlanks(line.substr(0, equals)));
  *value = std::string(TrimBlanks(line.substr(equals + 1)));
  return true;
}

int CIniDocument::FindKey(std::string_view section, std::string_view key, int* insertAt) const {
  bool inSection = false;
  int insertion = -1;
  int found = -1;
  std::string lineKey;
  std::string lineValue;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view trimmed = TrimBlanks(lines_[i]);
    const int next = static_cast<int>(i) + 1;
    std::string_view name;
    if (SectionName(trimmed, &name)) {
      if (inSection) break;  // the wanted section has ended
      if (EqualsIgnoreCaseAscii(name, section)) {
        inSection = true;
        insertion = next;
      }
      continue;
    }
    if (!inSection) continue;
    if (!trimmed.empty() && trimmed.front() != ';') insertion = next;
    if (SplitKeyValue(lines_[i], &lineKey, &lineValue) && EqualsIgnoreCaseAscii(lineKey, key)) {
      found = static_cast<int>(i);
      break;
    }
  }
  if (insertAt != nullptr) *insertAt = insertion;
  return found;
}

std::string CIniDocument::GetString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  const int index = FindKey(section, key);
  if (index < 0) return std::string(defaultValue);
  std::string lineKey;
  std::string value;
  SplitKeyValue(lines_[static_cast<size_t>(index)], &lineKey, &value);
  return value;
}

std::int32_t CIniDocument::GetInt(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
  const std::string value = GetString(section, key, "");
  return value.empty() ? defaultValue : ParseLeadingInt32(value);
}

void CIniDocument::SetString(std::string_view section, std::string_view key,
                             std::string_view value) {
  int insertAt = -1;
  const int index = FindKey(section, key, &insertAt);
  if (index >= 0) {
    std::string& line = lines_[static_cast<size_t>(index)];
    line.resize(line.find('=') + 1);
    line.push_back(' ');
    line.append(value);
    return;
  }
  std::string keyLine(key);
  keyLine.append(" = ");
  keyLine.append(value);
  if (insertAt >= 0) {
    lines_.insert(lines_.begin() + insertAt, std::move(keyLine));
    return;
  }
  std::string header(1, '[');
  header.append(section);
  header.push_back(']');
  lines_.push_back(std::move(header));
  lines_.push_back(std::move(keyLine));
  lines_.push_back(";");
}

void CIniDocument::SetInt(std::string_view section, std::string_view key, std::int32_t value) {
  SetString(section, key, std::to_string(value));
}

bool CIniDocument::Save(std::string* error) {
  std::string ignored;
  std::string& why = error != nullptr ? *error : ignored;
  if (!loaded_) {
    why = "nothing was read from " + path_;
    return false;
  }
  std::string text(byteOrderMark_ ? kByteOrderMark : std::string_view());
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i != 0) text += "\r\n";
    text += lines_[i];
  }
  if (encrypted_) {
    std::string file;
    if (!EncryptTextFile(kWrittenVersion, text, &file, &why)) return false;
    text = std::move(file);
  }
  if (!platform::ReplaceFileContents(path_, text)) {
    why = "cannot write " + path_ + ": " + platform::LastSystemErrorText();
    return false;
  }
  return true;
}

}  // namespace miren
