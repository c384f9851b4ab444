#include "patch/manifest_file_list.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "common/text.h"
#include "patch/block_list.h"

namespace miren {
namespace {

// Path bytes are addressed as block << kBlockBits | offset: blocks of at
// most 1 MiB, so a path never moves once stored and 32 bits address 4 GiB.
constexpr unsigned kBlockBits = 20;
constexpr std::size_t kMaxBlockBytes = std::size_t{1} << kBlockBits;
constexpr std::size_t kMaxBlocks = std::size_t{1} << (32 - kBlockBits);
constexpr std::size_t kFirstBlockBytes = 4096;
// Longer paths (and any once the blocks are used up) are kept whole apart.
constexpr std::size_t kLongPath = 0xFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFF;

enum EntryFlag : std::uint8_t {
  kMd5Text = 1,  // the digest is no 32 lower-case hex digits: its text precedes the path
  kLong = 2,     // `path` numbers a long path
  kHasSha256 = 4,
  kBigSize = 8,
};

bool ToRawMd5(std::string_view text, std::uint8_t* raw) {
  if (text.size() != 32) return false;
  for (std::size_t i = 0; i < 16; ++i) {
    const int high = LowerHexDigitValue(text[2 * i]);
    const int low = LowerHexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    raw[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

std::uint64_t FoldedHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : text)
    hash = (hash ^ static_cast<unsigned char>(LowerAsciiChar(c))) * 1099511628211ull;
  return hash;
}

}  // namespace

struct ManifestFileList::Storage {
  // 28 bytes: a size of 4 GiB or more is kept apart.
  struct Entry {
    std::uint32_t size = 0;   // kBigSize: in bigSizes
    std::uint32_t bytes = 0;  // where its stored bytes start (a long path's number)
    std::uint16_t pathSize = 0;
    std::uint8_t flags = 0;
    std::uint8_t md5[16] = {};
  };

  Storage() = default;
  Storage(const Storage& other)
      : blockUsed(other.blockUsed),
        longPaths(other.longPaths),
        entries(other.entries),
        sha256(other.sha256),
        bigSizes(other.bigSizes),
        index(other.index),
        heads(other.heads),
        next(other.next) {
    for (std::size_t i = 0; i < other.blocks.size(); ++i) {
      blocks.push_back(std::make_unique<char[]>(other.blockCapacity[i]));
      std::memcpy(blocks.back().get(), other.blocks[i].get(), other.blockUsed[i]);
    }
    blockCapacity = other.blockCapacity;
  }
  Storage& operator=(const Storage&) = delete;

  // The stored bytes of an entry: its digest text, when it has one, with its
  // length before it, then its path.
  std::string_view Bytes(const Entry& entry) const {
    if ((entry.flags & kLong) != 0) return longPaths[entry.bytes];
    const std::size_t prefix =
        (entry.flags & kMd5Text) != 0 ? 1 + static_cast<unsigned char>(*At(entry.bytes)) : 0;
    return std::string_view(At(entry.bytes), prefix + entry.pathSize);
  }
  const char* At(std::uint32_t ref) const {
    return blocks[ref >> kBlockBits].get() + (ref & (kMaxBlockBytes - 1));
  }
  std::string_view PathOf(const Entry& entry) const {
    std::string_view bytes = Bytes(entry);
    if ((entry.flags & kMd5Text) != 0)
      bytes.remove_prefix(1 + static_cast<unsigned char>(bytes[0]));
    return bytes;
  }

  // Room for `size` bytes in the blocks; false when they are used up.
  bool Place(std::string_view stored, std::uint32_t* ref) {
    if (blocks.empty() || blockCapacity.back() - blockUsed.back() < stored.size()) {
      if (blocks.size() == kMaxBlocks) return false;
      const std::size_t last = blocks.empty() ? kFirstBlockBytes / 2 : blockCapacity.back();
      const std::size_t capacity = std::min(kMaxBlockBytes, std::max(last * 2, stored.size()));
      blocks.push_back(std::make_unique<char[]>(capacity));
      blockCapacity.push_back(capacity);
      blockUsed.push_back(0);
    }
    const std::size_t block = blocks.size() - 1;
    std::memcpy(blocks[block].get() + blockUsed[block], stored.data(), stored.size());
    *ref = static_cast<std::uint32_t>(block << kBlockBits | blockUsed[block]);
    blockUsed[block] += stored.size();
    return true;
  }

  // Puts an entry in the index: a new path takes a slot, a path already
  // there (without case) joins the chain of its first entry, right after it.
  void Index(std::size_t entry) {
    if (!next.empty()) next.push_back(kEndOfChain);
    const std::size_t head = Find(PathOf(entries[entry]));
    if (head != npos) {
      if (next.empty()) next.assign(entries.size(), kEndOfChain);
      next[entry] = next[head];
      next[head] = static_cast<std::uint32_t>(entry);
      return;
    }
    if ((heads + 1) * 2 > index.size()) {
      std::vector<std::uint32_t> grown(std::max<std::size_t>(16, index.size() * 2), 0);
      index.swap(grown);
      for (std::uint32_t held : grown) {
        if (held != 0) Slot(held - 1);
      }
    }
    Slot(entry);
    ++heads;
  }
  void Slot(std::size_t entry) {
    const std::size_t mask = index.size() - 1;
    std::size_t slot = FoldedHash(PathOf(entries[entry])) & mask;
    while (index[slot] != 0) slot = (slot + 1) & mask;
    index[slot] = static_cast<std::uint32_t>(entry + 1);
  }
  // The first entry whose path equals `path` without case, or npos.
  std::size_t Find(std::string_view path) const {
    if (index.empty()) return npos;
    const std::size_t mask = index.size() - 1;
    for (std::size_t slot = FoldedHash(path) & mask; index[slot] != 0; slot = (slot + 1) & mask) {
      const std::size_t entry = index[slot] - 1;
      if (EqualsIgnoreCaseAscii(PathOf(entries[entry]), path)) return entry;
    }
    return npos;
  }

  std::vector<std::unique_ptr<char[]>> blocks;
  std::vector<std::size_t> blockCapacity;
  std::vector<std::size_t> blockUsed;
  std::deque<std::string> longPaths;
  BlockList<Entry> entries;
  BlockList<platform::Sha256Digest> sha256;  // none, or one per entry
  std::unordered_map<std::uint32_t, std::uint64_t> bigSizes;
  // Open addressing on the path without case: the first entry of each
  // path + 1, or 0 for a free slot; at most half full, its size a power of two.
  std::vector<std::uint32_t> index;
  std::size_t heads = 0;  // entries in the index
  // The next entry of the same path without case, once any path repeats.
  std::vector<std::uint32_t> next;
};

ManifestFileList::ManifestFileList(std::initializer_list<ManifestFile> files) {
  for (const ManifestFile& file : files) push_back(file);
}

ManifestFileList::ManifestFileList(const std::vector<ManifestFile>& files) {
  for (const ManifestFile& file : files) push_back(file);
}

std::size_t ManifestFileList::size() const { return storage_ ? storage_->entries.size() : 0; }

ManifestFile ManifestFileList::operator[](std::size_t i) const {
  ManifestFile file;
  file.path = std::string(Path(i));
  file.md5 = Md5(i);
  file.size = Size(i);
  if (const platform::Sha256Digest* digest = Sha256(i)) file.sha256 = *digest;
  return file;
}

std::string_view ManifestFileList::Path(std::size_t i) const {
  return storage_->PathOf(storage_->entries[i]);
}

std::uint64_t ManifestFileList::Size(std::size_t i) const {
  const Storage::Entry& entry = storage_->entries[i];
  if ((entry.flags & kBigSize) != 0) return storage_->bigSizes.at(static_cast<std::uint32_t>(i));
  return entry.size;
}

DigestText ManifestFileList::Md5(std::size_t i) const {
  const Storage::Entry& entry = storage_->entries[i];
  if ((entry.flags & kMd5Text) != 0) {
    const std::string_view bytes = storage_->Bytes(entry);
    return DigestText(bytes.substr(1, static_cast<unsigned char>(bytes[0])));
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  char text[32];
  for (std::size_t b = 0; b < 16; ++b) {
    text[2 * b] = kDigits[entry.md5[b] >> 4];
    text[2 * b + 1] = kDigits[entry.md5[b] & 15];
  }
  return DigestText(std::string_view(text, sizeof text));
}

const platform::Sha256Digest* ManifestFileList::Sha256(std::size_t i) const {
  if ((storage_->entries[i].flags & kHasSha256) == 0) return nullptr;
  return &storage_->sha256[i];
}

void ManifestFileList::SetSha256(std::size_t i, const platform::Sha256Digest& digest) {
  Storage& storage = Own();
  if (storage.sha256.empty()) storage.sha256.resize(storage.entries.size());
  storage.sha256[i] = digest;
  storage.entries[i].flags |= kHasSha256;
}

void ManifestFileList::push_back(const ManifestFile& file) {
  Add(file.path, file.md5.view(), file.size);
  if (file.sha256) SetSha256(size() - 1, *file.sha256);
}

void ManifestFileList::Add(std::string_view path, std::string_view md5, std::uint64_t size) {
  Storage& storage = Own();
  Storage::Entry entry;
  if (size > UINT32_MAX) {
    entry.flags |= kBigSize;
    storage.bigSizes[static_cast<std::uint32_t>(storage.entries.size())] = size;
  } else {
    entry.size = static_cast<std::uint32_t>(size);
  }
  std::string_view stored = path;
  std::string withDigest;
  if (!ToRawMd5(md5, entry.md5)) {
    entry.flags |= kMd5Text;
    const DigestText digest(md5);  // a text no digest of ours could be is held as none
    withDigest.push_back(static_cast<char>(digest.size()));
    withDigest.append(digest.view());
    withDigest.append(path);
    stored = withDigest;
  }
  if (path.size() >= kLongPath || !storage.Place(stored, &entry.bytes)) {
    entry.flags |= kLong;
    entry.bytes = static_cast<std::uint32_t>(storage.longPaths.size());
    storage.longPaths.emplace_back(stored);
  } else {
    entry.pathSize = static_cast<std::uint16_t>(path.size());
  }
  storage.entries.push_back(entry);
  if (!storage.sha256.empty()) storage.sha256.push_back({});
  storage.Index(storage.entries.size() - 1);
}

std::size_t ManifestFileList::FindWithoutCase(std::string_view path) const {
  return storage_ ? storage_->Find(path) : npos;
}

std::size_t ManifestFileList::NextWithoutCase(std::size_t i) const {
  const std::vector<std::uint32_t>& next = storage_->next;
  return next.empty() || next[i] == kEndOfChain ? npos : next[i];
}

ManifestFileList::Storage& ManifestFileList::Own() {
  if (!storage_) {
    storage_ = std::make_shared<Storage>();
  } else if (storage_.use_count() > 1) {
    storage_ = std::make_shared<Storage>(*storage_);
  }
  return *storage_;
}

bool operator==(const ManifestFileList& a, const ManifestFileList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace miren
