// The file cache in memory: for each lower-cased manifest-relative path, the
// size, last-write time and digest the launcher last saw. Built to stay small
// for a manifest of many thousand files: keys share one buffer, digests are
// held inline, and lookups go through a flat hash index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/digest_text.h"

namespace miren {

struct FileCacheEntry {
  std::uint64_t size = 0;
  // FILETIME count (100 ns units since 1601-01-01 UTC) of the last write.
  std::uint64_t lastWriteTime = 0;
  DigestText md5;  // 32 lower-case hexadecimal characters, or empty
};

// A map from key to entry; inserting an existing key overwrites its entry.
// Iteration visits entries in the order their keys were first inserted.
// Unlike a std::map's, references and iterators last only until the next key
// is added. Reading from several threads at once is safe while none writes.
class FileCache {
 public:
  using value_type = std::pair<std::string_view, const FileCacheEntry&>;

  class const_iterator {
   public:
    value_type operator*() const { return cache_->RecordAt(record_); }
    // Lets `it->second` read as it does on a map.
    struct Arrow {
      value_type value;
      const value_type* operator->() const { return &value; }
    };
    Arrow operator->() const { return Arrow{**this}; }
    const_iterator& operator++() {
      ++record_;
      return *this;
    }
    bool operator==(const const_iterator&) const = default;

   private:
    friend class FileCache;
    const_iterator(const FileCache* cache, std::size_t record) : cache_(cache), record_(record) {}
    const FileCache* cache_ = nullptr;
    std::size_t record_ = 0;
  };

  FileCache() = default;
  FileCache(std::initializer_list<std::pair<std::string_view, FileCacheEntry>> entries) {
    for (const auto& [key, entry] : entries) (*this)[key] = entry;
  }

  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, records_.size()); }
  const_iterator find(std::string_view key) const;
  std::size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }

  // The entry under `key`, added empty when there is none.
  FileCacheEntry& operator[](std::string_view key);

  // Makes room for `entries` more entries whose keys hold `keyBytes` bytes
  // in all, so loading a large cache does not copy it as it grows. Room
  // never filled is never touched.
  void reserve(std::size_t entries, std::size_t keyBytes);

 private:
  struct Record {
    std::size_t keyOffset = 0;  // into keys_
    std::uint32_t keySize = 0;
    FileCacheEntry entry;
  };

  value_type RecordAt(std::size_t record) const {
    return {KeyOf(records_[record]), records_[record].entry};
  }
  std::string_view KeyOf(const Record& record) const {
    return std::string_view(keys_).substr(record.keyOffset, record.keySize);
  }
  // The index slot that holds `key`, or the free slot where it would go.
  std::size_t SlotOf(std::string_view key) const;
  // Gives the index room for `entries` entries at most half full.
  void Reindex(std::size_t entries);

  std::string keys_;             // every key, end to end
  std::vector<Record> records_;  // in insertion order
  // Open addressing: record number + 1, or 0 for a free slot; the size is a
  // power of two.
  std::vector<std::uint32_t> index_;
};

}  // namespace miren
