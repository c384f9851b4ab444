#include "patch/file_cache.h"

#include <functional>

namespace miren {

FileCache::const_iterator FileCache::find(std::string_view key) const {
  if (index_.empty()) return end();
  const std::uint32_t slot = index_[SlotOf(key)];
  return slot == 0 ? end() : const_iterator(this, slot - 1);
}

FileCacheEntry& FileCache::operator[](std::string_view key) {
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

void FileCache::reserve(std::size_t entries, std::size_t keyBytes) {
  records_.reserve(records_.size() + entries);
  keys_.reserve(keys_.size() + keyBytes);
}

std::size_t FileCache::SlotOf(std::string_view key) const {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t slot = std::hash<std::string_view>()(key) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = index_[slot];
    if (held == 0 || KeyOf(records_[held - 1]) == key) return slot;
  }
}

void FileCache::Reindex(std::size_t entries) {
  std::size_t slots = 16;
  while (slots < entries * 2) slots *= 2;
  if (slots <= index_.size()) return;
  index_.assign(slots, 0);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    index_[SlotOf(KeyOf(records_[i]))] = static_cast<std::uint32_t>(i + 1);
  }
}

}  // namespace miren
