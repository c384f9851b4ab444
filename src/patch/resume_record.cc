#include "patch/resume_record.h"

#include <mutex>
#include <vector>

#include "common/text.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace miren {
namespace {

constexpr char kRecordFile[] = "launcher\\resume.txt";

std::mutex& RecordLock() {
  static std::mutex lock;
  return lock;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text.push_back(kDigits[c >> 4]);
    text.push_back(kDigits[c & 15]);
  }
  return text;
}

bool FromHex(std::string_view text, std::string* bytes) {
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = LowerHexDigitValue(text[i]);
    const int low = LowerHexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

struct RecordLine {
  std::string md5;
  std::string validatorHex;
  std::string path;
};

std::vector<RecordLine> ReadResumeRecord(std::string_view gameFolder) {
  std::string text;
  std::vector<RecordLine> lines;
  if (!platform::ReadWholeFile(platform::NativePath(gameFolder, kRecordFile), &text)) return lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos) continue;
    lines.push_back({std::string(line.substr(0, first)),
                     std::string(line.substr(first + 1, second - first - 1)),
                     std::string(line.substr(second + 1))});
  }
  return lines;
}

void WriteRecord(std::string_view gameFolder, const std::vector<RecordLine>& lines) {
  std::string text;
  for (const RecordLine& line : lines) {
    text += line.md5 + " " + line.validatorHex + " " + line.path + "\r\n";
  }
  platform::CreateFolder(platform::NativePath(gameFolder, "launcher"));
  platform::ReplaceFileWhole(platform::NativePath(gameFolder, kRecordFile), text);
}

bool IsEntry(const RecordLine& line, const ManifestFile& entry) { return line.path == entry.path; }

}  // namespace

std::string LoadResumeValidator(std::string_view gameFolder, const ManifestFile& entry) {
  std::lock_guard<std::mutex> lock(RecordLock());
  for (const RecordLine& line : ReadResumeRecord(gameFolder)) {
    std::string validator;
    if (IsEntry(line, entry) && line.md5 == entry.md5.str() &&
        FromHex(line.validatorHex, &validator)) {
      return validator;
    }
  }
  return {};
}

void SaveResumeValidator(std::string_view gameFolder, const ManifestFile& entry,
                         std::string_view validator) {
  std::lock_guard<std::mutex> lock(RecordLock());
  std::vector<RecordLine> lines = ReadResumeRecord(gameFolder);
  std::erase_if(lines, [&](const RecordLine& line) { return IsEntry(line, entry); });
  lines.push_back({entry.md5.str(), Hex(validator), entry.path});
  WriteRecord(gameFolder, lines);
}

void ForgetResumeValidator(std::string_view gameFolder, const ManifestFile& entry) {
  std::lock_guard<std::mutex> lock(RecordLock());
  std::vector<RecordLine> lines = ReadResumeRecord(gameFolder);
  if (std::erase_if(lines, [&](const RecordLine& line) { return IsEntry(line, entry); }) > 0) {
    WriteRecord(gameFolder, lines);
  }
}

std::string ResumeValidatorOf(std::string_view etag, std::string_view lastModified) {
  if (!etag.empty() && etag.substr(0, 2) != "W/") return std::string(etag);
  return std::string(lastModified);
}

}  // namespace miren
