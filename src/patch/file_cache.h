// The file cache in memory: for each lower-cased manifest-relative path, the
// size, last-write time and digest the launcher last saw. Built to stay small
// for a manifest of a million files: the manifest's own paths are not held
// again, other keys share one buffer, and lookups go through flat indexes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/digest_text.h"
#include "patch/manifest_file_list.h"

namespace miren {

struct FileCacheEntry {
  std::uint64_t size = 0;
  // FILETIME count (100 ns units since 1601-01-01 UTC) of the last write.
  std::uint64_t lastWriteTime = 0;
  DigestText md5;  // 32 lower-case hexadecimal characters, or empty
};

// Keys held on their own: a map from key to entry; inserting an existing
// key overwrites its entry.
// Iteration visits entries in the order their keys were first inserted.
// Unlike a std::map's, references and iterators last only until the next key
// is added. Reading from several threads at once is safe while none writes.
class CacheKeyMap {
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
    friend class CacheKeyMap;
    const_iterator(const CacheKeyMap* cache, std::size_t record) : cache_(cache), record_(record) {}
    const CacheKeyMap* cache_ = nullptr;
    std::size_t record_ = 0;
  };

  CacheKeyMap() = default;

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

  // The record number an iterator stands at, and the record of a number.
  std::size_t RecordOf(const_iterator it) const { return it.record_; }
  value_type At(std::size_t record) const { return RecordAt(record); }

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

// A map from key to entry; inserting an existing key overwrites its entry.
// Given the manifest's files, the keys of its paths (lower-cased) are held
// as their entries' numbers and their size and digest only where they
// differ from the manifest's, so a cache of a million files the manifest
// lists costs some 9 bytes a file. Entries are handed out as values:
// iteration visits the manifest's keys in manifest order, then the others
// in the order they were first inserted. Reading from several threads at
// once is safe while none writes.
class FileCache {
 public:
  using value_type = std::pair<std::string, FileCacheEntry>;

  class const_iterator {
   public:
    value_type operator*() const { return cache_->At(position_); }
    struct Arrow {
      value_type value;
      const value_type* operator->() const { return &value; }
    };
    Arrow operator->() const { return Arrow{**this}; }
    const_iterator& operator++() {
      position_ = cache_->NextPosition(position_ + 1);
      return *this;
    }
    bool operator==(const const_iterator& other) const { return position_ == other.position_; }

   private:
    friend class FileCache;
    const_iterator(const FileCache* cache, std::size_t position)
        : cache_(cache), position_(position) {}
    const FileCache* cache_ = nullptr;
    // Below the manifest's size: a manifest entry; above: another key.
    std::size_t position_ = 0;
  };

  // Writes through operator[]: `cache[key] = entry` and reads of it.
  class Slot {
   public:
    Slot& operator=(const FileCacheEntry& entry) {
      cache_->Set(key_, entry);
      return *this;
    }
    operator FileCacheEntry() const {  // NOLINT: reads as the entry
      const auto it = cache_->find(key_);
      return it == cache_->end() ? FileCacheEntry() : it->second;
    }

   private:
    friend class FileCache;
    Slot(FileCache* cache, std::string_view key) : cache_(cache), key_(key) {}
    FileCache* cache_;
    std::string key_;
  };

  FileCache() = default;
  explicit FileCache(const ManifestFileList* files) : files_(files) {}
  FileCache(std::initializer_list<std::pair<std::string_view, FileCacheEntry>> entries) {
    for (const auto& [key, entry] : entries) Set(key, entry);
  }

  const_iterator begin() const { return const_iterator(this, NextPosition(0)); }
  const_iterator end() const { return const_iterator(this, kEnd); }
  const_iterator find(std::string_view key) const;
  std::size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
  std::size_t size() const { return listedCount_ + others_.size(); }
  // Keys that are no lower-cased path of the manifest.
  std::size_t UnlistedKeyCount() const { return others_.size(); }
  bool empty() const { return size() == 0; }

  void Set(std::string_view key, const FileCacheEntry& entry);
  Slot operator[](std::string_view key) { return Slot(this, key); }

  // Makes room for `entries` more keys the manifest does not list, whose
  // keys hold `keyBytes` bytes in all. Room never filled is never touched.
  void reserve(std::size_t entries, std::size_t keyBytes) { others_.reserve(entries, keyBytes); }

 private:
  static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
  enum Mark : std::uint8_t {
    kPresent = 1,
    kOwnSize = 2,  // the size is in sizes_, not the manifest's
    kOwnMd5 = 4,   // the digest is in md5s_, not the manifest's
    kTextMd5 = 8,  // the digest is in texts_: empty, or no lower-case hex
  };

  // The manifest entry that holds `key`; npos when the key is no
  // lower-cased path of the manifest.
  std::size_t ListedEntry(std::string_view key) const;
  FileCacheEntry ListedAt(std::size_t entry) const;
  value_type At(std::size_t position) const;
  std::size_t NextPosition(std::size_t position) const;

  const ManifestFileList* files_ = nullptr;
  std::size_t listedCount_ = 0;
  // By manifest entry, once one is set: marks, last-write times, and what
  // differs from the manifest.
  std::vector<std::uint8_t> marks_;
  std::vector<std::uint64_t> times_;
  std::vector<std::uint64_t> sizes_;
  std::vector<std::array<std::uint8_t, 16>> md5s_;
  std::unordered_map<std::size_t, DigestText> texts_;
  CacheKeyMap others_;
};

}  // namespace miren
