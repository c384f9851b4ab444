#include "patch/file_cache.h"

#include <algorithm>
#include <functional>

#include "common/text.h"

namespace miren {

CacheKeyMap::const_iterator CacheKeyMap::find(std::string_view key) const {
  if (index_.empty()) return end();
  const std::uint32_t slot = index_[SlotOf(key)];
  return slot == 0 ? end() : const_iterator(this, slot - 1);
}

FileCacheEntry& CacheKeyMap::operator[](std::string_view key) {
  if ((records_.size() + 1) * 2 > index_.size()) Reindex(records_.size() + 1);
  const std::size_t slot = SlotOf(key);
  if (index_[slot] != 0) return records_[index_[slot] - 1].entry;
  Record record;
  record.keyOffset = keys_.size();
  record.keySize = static_cast<std::uint32_t>(key.size());
  keys_.append(key);
  records_.push_back(std::move(record));
  index_[slot] = static_cast<std::uint32_t>(records_.size());
  return records_.back().entry;
}

void CacheKeyMap::reserve(std::size_t entries, std::size_t keyBytes) {
  records_.reserve(records_.size() + entries);
  keys_.reserve(keys_.size() + keyBytes);
}

std::size_t CacheKeyMap::SlotOf(std::string_view key) const {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t slot = std::hash<std::string_view>()(key) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = index_[slot];
    if (held == 0 || KeyOf(records_[held - 1]) == key) return slot;
  }
}

void CacheKeyMap::Reindex(std::size_t entries) {
  std::size_t slots = 16;
  while (slots < entries * 2) slots *= 2;
  if (slots <= index_.size()) return;
  index_.assign(slots, 0);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    index_[SlotOf(KeyOf(records_[i]))] = static_cast<std::uint32_t>(i + 1);
  }
}

namespace {

bool ToRaw(const DigestText& text, std::array<std::uint8_t, 16>* raw) {
  if (text.size() != 32) return false;
  for (std::size_t i = 0; i < 16; ++i) {
    const int high = LowerHexDigitValue(text.begin()[2 * i]);
    const int low = LowerHexDigitValue(text.begin()[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    (*raw)[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

DigestText FromRaw(const std::array<std::uint8_t, 16>& raw) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char text[32];
  for (std::size_t b = 0; b < 16; ++b) {
    text[2 * b] = kDigits[raw[b] >> 4];
    text[2 * b + 1] = kDigits[raw[b] & 15];
  }
  return DigestText(std::string_view(text, sizeof text));
}

bool HasUpperCase(std::string_view key) {
  for (char c : key) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

}  // namespace

std::size_t FileCache::ListedEntry(std::string_view key) const {
  // A key with capitals is no lower-cased path: it is a key of its own.
  if (files_ == nullptr || HasUpperCase(key)) return ManifestFileList::npos;
  return files_->FindWithoutCase(key);
}

FileCache::const_iterator FileCache::find(std::string_view key) const {
  const std::size_t entry = ListedEntry(key);
  if (entry != ManifestFileList::npos) {
    return !marks_.empty() && (marks_[entry] & kPresent) != 0 ? const_iterator(this, entry) : end();
  }
  const auto it = others_.find(key);
  if (it == others_.end()) return end();
  return const_iterator(this, (files_ != nullptr ? files_->size() : 0) + others_.RecordOf(it));
}

void FileCache::Set(std::string_view key, const FileCacheEntry& value) {
  const std::size_t entry = ListedEntry(key);
  if (entry == ManifestFileList::npos) {
    others_[key] = value;
    return;
  }
  if (marks_.empty()) {
    marks_.assign(files_->size(), 0);
    times_.assign(files_->size(), 0);
  }
  std::uint8_t mark = kPresent;
  times_[entry] = value.lastWriteTime;
  if (value.size != files_->Size(entry)) {
    if (sizes_.empty()) sizes_.assign(files_->size(), 0);
    sizes_[entry] = value.size;
    mark |= kOwnSize;
  }
  texts_.erase(entry);
  std::array<std::uint8_t, 16> raw{};
  if (!ToRaw(value.md5, &raw)) {
    texts_[entry] = value.md5;
    mark |= kTextMd5;
  } else if (value.md5 != files_->Md5(entry)) {
    if (md5s_.empty()) md5s_.assign(files_->size(), {});
    md5s_[entry] = raw;
    mark |= kOwnMd5;
  }
  if ((marks_[entry] & kPresent) == 0) ++listedCount_;
  marks_[entry] = mark;
}

FileCacheEntry FileCache::ListedAt(std::size_t entry) const {
  FileCacheEntry value;
  const std::uint8_t mark = marks_[entry];
  value.lastWriteTime = times_[entry];
  value.size = (mark & kOwnSize) != 0 ? sizes_[entry] : files_->Size(entry);
  if ((mark & kTextMd5) != 0) {
    value.md5 = texts_.at(entry);
  } else if ((mark & kOwnMd5) != 0) {
    value.md5 = FromRaw(md5s_[entry]);
  } else {
    value.md5 = files_->Md5(entry);
  }
  return value;
}

FileCache::value_type FileCache::At(std::size_t position) const {
  const std::size_t listed = files_ != nullptr ? files_->size() : 0;
  if (position < listed) return {LowerAscii(files_->Path(position)), ListedAt(position)};
  const auto [key, entry] = others_.At(position - listed);
  return {std::string(key), entry};
}

std::size_t FileCache::NextPosition(std::size_t position) const {
  const std::size_t listed = files_ != nullptr ? files_->size() : 0;
  if (!marks_.empty()) {
    for (; position < listed; ++position) {
      if ((marks_[position] & kPresent) != 0) return position;
    }
  }
  position = std::max(position, listed);
  return position < listed + others_.size() ? position : kEnd;
}

}  // namespace miren
