#include "ui/options/account_files.h"

#include <string>

#include "common/text.h"
#include "platform/files.h"

namespace miren {
namespace {

bool HasAccountFileName(std::string_view name) { return EndsWithIgnoreCaseAscii(name, ".gameopt"); }

}  // namespace

std::int64_t FindAccountValue(std::string_view text, std::string_view key) {
  std::string pattern;
  pattern.reserve(key.size() + 2);
  pattern.append("\n").append(key).append("\t");
  const size_t found = text.find(pattern);
  if (found == std::string_view::npos) return -1;
  return static_cast<std::int64_t>(found + pattern.size());
}

bool ReplaceAccountValue(std::string* text, std::string_view key, std::int32_t value) {
  const std::int64_t position = FindAccountValue(*text, key);
  if (position < 0) return false;
  const size_t begin = static_cast<size_t>(position);
  size_t end = text->find_first_of("\r\n", begin);
  if (end == std::string::npos) end = text->size();
  const std::string replacement = std::to_string(value);
  if (text->compare(begin, end - begin, replacement) == 0) return false;
  text->replace(begin, end - begin, replacement);
  return true;
}

bool AccountValueIsSet(std::string_view text, std::int64_t position) {
  if (position < 0) return false;
  size_t i = static_cast<size_t>(position);
  while (i < text.size() && IsSpaceAscii(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Only whether the number is zero matters, so it need not be built (and
  // cannot overflow): any non-zero digit before the first other byte counts.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (text[i] != '0') return true;
  }
  return false;
}

AccountFileList FindAccountFiles(const std::string& folder) {
  AccountFileList list;
  if (folder.empty()) return list;
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(folder, &entries)) return list;
  std::uint64_t newestTime = 0;
  for (const platform::FolderEntry& entry : entries) {
    if (entry.attributes.isFolder || !HasAccountFileName(entry.name)) continue;
    list.paths.push_back(folder + entry.name);
    if (entry.attributes.lastWriteTime > newestTime) {
      newestTime = entry.attributes.lastWriteTime;
      list.newest = list.paths.back();
    }
  }
  return list;
}

}  // namespace miren
