// The file entries of a manifest, held compactly, since a manifest may list
// a million files: paths lie end to end in blocks that never move, digests
// are kept as their raw bytes, and one flat index finds a path without case.
// A copy shares the entries with its original until either is changed, so
// handing a manifest to a run or to the window costs nothing. A list shared
// between threads is only read by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/digest_text.h"
#include "platform/sha256.h"

namespace miren {

struct ManifestFile {
  std::string path;  // relative to the game folder, '\' separators
  DigestText md5;    // 32 characters, lower-cased
  std::uint64_t size = 0;
  // From the "sha256" line of its path, when a signed manifest has one.
  std::optional<platform::Sha256Digest> sha256{};

  friend bool operator==(const ManifestFile&, const ManifestFile&) = default;
};

// Entry numbers of a list, as a run keeps them for many files.
using ManifestFileIndexes = std::vector<std::uint32_t>;

class ManifestFileList {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // Entries are handed out as values: the list keeps no ManifestFile.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ManifestFile;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ManifestFile;

    const_iterator() = default;
    ManifestFile operator*() const { return (*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const const_iterator&) const = default;

   private:
    friend class ManifestFileList;
    const_iterator(const ManifestFileList* list, std::size_t index) : list_(list), index_(index) {}
    const ManifestFileList* list_ = nullptr;
    std::size_t index_ = 0;
  };

  ManifestFileList() = default;
  ManifestFileList(std::initializer_list<ManifestFile> files);
  ManifestFileList(const std::vector<ManifestFile>& files);  // NOLINT: reads like the vector

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  ManifestFile operator[](std::size_t i) const;
  ManifestFile front() const { return (*this)[0]; }
  ManifestFile back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  void push_back(const ManifestFile& file);
  // The same without a ManifestFile to build first.
  void Add(std::string_view path, std::string_view md5, std::uint64_t size);
  void clear() { storage_.reset(); }

  // The parts of entry i without making a whole ManifestFile.
  std::string_view Path(std::size_t i) const;
  std::uint64_t Size(std::size_t i) const;
  DigestText Md5(std::size_t i) const;
  const platform::Sha256Digest* Sha256(std::size_t i) const;

  void SetSha256(std::size_t i, const platform::Sha256Digest& digest);

  // The first entry, in list order, whose path equals `path` without ASCII
  // case; npos when there is none.
  std::size_t FindWithoutCase(std::string_view path) const;
  // The next entry of the same path without case after entry i (the first
  // one listed, then the others), or npos.
  std::size_t NextWithoutCase(std::size_t i) const;

  // Calls visit(i) for every entry whose path equals `path` without ASCII
  // case: the first one listed, then the others.
  template <typename Visit>
  void ForEachWithoutCase(std::string_view path, Visit visit) const {
    for (std::size_t i = FindWithoutCase(path); i != npos; i = NextWithoutCase(i)) visit(i);
  }

  friend bool operator==(const ManifestFileList& a, const ManifestFileList& b);

 private:
  struct Storage;

  Storage& Own();

  std::shared_ptr<Storage> storage_;
};

}  // namespace miren
