// A synthetic packed container of the kind delta delivery is for: entries
// of incompressible bytes (textures, sounds) and text-like bytes (scripts,
// tables), a table of contents at the end. Release 2 changes 20 entries in
// place by 64 bytes, inserts one 150 KiB entry in the middle and removes
// one, rewriting the table. Deterministic: the same scale gives the same bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace miren::bench {

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }

 private:
  std::uint64_t state_;
};

inline void AppendNoise(Random& random, std::size_t size, std::string* out) {
  const std::size_t start = out->size();
  out->resize(start + size);
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t word = random.Next();
    for (std::size_t b = 0; b < 8 && i + b < size; ++b) {
      (*out)[start + i + b] = static_cast<char>(word >> (8 * b));
    }
  }
}

// Lines of words from a fixed vocabulary, common words far more often than
// rare ones (about as in natural language), with numbers: compresses about
// as game scripts and tables do.
inline void AppendText(Random& random, std::size_t size, std::string* out) {
  static const std::vector<std::string> vocabulary = [] {
    Random words(99);
    std::vector<std::string> list;
    for (int i = 0; i < 5000; ++i) {
      std::string word;
      const std::size_t length = 2 + words.Below(9);
      for (std::size_t c = 0; c < length; ++c)
        word.push_back(static_cast<char>('a' + words.Below(26)));
      list.push_back(word);
    }
    return list;
  }();
  const std::size_t end = out->size() + size;
  while (out->size() < end) {
    const std::uint64_t pick = random.Next();
    if (pick % 11 == 0) {
      *out += std::to_string(pick % 100000);
    } else {
      // Log-uniform rank: word k is picked about 1/k as often as the first.
      const double u = static_cast<double>((pick >> 11) & 0xfffff) / 1048576.0;
      const auto rank = static_cast<std::size_t>(std::exp(u * std::log(5000.0))) - 1;
      *out += vocabulary[std::min(rank, vocabulary.size() - 1)];
    }
    out->push_back(pick % 13 == 0 ? '\n' : ' ');
  }
  out->resize(end);
}

struct PackEntry {
  std::string name;
  std::string bytes;
};

// The entries of release 1: about `totalBytes` in all, 16 to 192 KiB each,
// the share `incompressible` of them incompressible.
inline std::vector<PackEntry> PackEntries(std::uint64_t totalBytes, double incompressible = 0.62,
                                          std::uint64_t seed = 2026) {
  Random random(seed);
  std::vector<PackEntry> entries;
  std::uint64_t total = 0;
  while (total < totalBytes) {
    PackEntry entry;
    entry.name = "entry" + std::to_string(entries.size()) +
                 (random.Below(1000) < incompressible * 1000 ? ".dds" : ".lua");
    const std::size_t size = (16 << 10) + random.Below(176 << 10);
    if (entry.name.ends_with(".dds")) {
      AppendNoise(random, size, &entry.bytes);
    } else {
      AppendText(random, size, &entry.bytes);
    }
    total += size;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// "MPAK", the entries end to end, the table (name, offset, size per entry)
// and the table's offset.
inline std::string PackBytes(const std::vector<PackEntry>& entries) {
  std::string pack = "MPAK0001";
  std::string table;
  auto put = [](std::string* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
  };
  for (const PackEntry& entry : entries) {
    table += entry.name;
    table.push_back('\0');
    put(&table, pack.size(), 8);
    put(&table, entry.bytes.size(), 4);
    pack += entry.bytes;
  }
  const std::uint64_t tableOffset = pack.size();
  pack += table;
  put(&pack, tableOffset, 8);
  return pack;
}

// Release 2 of the same entries.
inline std::vector<PackEntry> EditedEntries(std::vector<PackEntry> entries) {
  Random random(7);
  for (int i = 0; i < 20; ++i) {
    PackEntry& entry = entries[(entries.size() * (2 * i + 1)) / 41];
    const std::size_t at = entry.bytes.size() / 2;
    for (std::size_t b = 0; b < 64; ++b) entry.bytes[at + b] = static_cast<char>(random.Next());
  }
  PackEntry inserted;
  inserted.name = "inserted.dds";
  AppendNoise(random, 150 << 10, &inserted.bytes);
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(entries.size() * 3 / 4));
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(entries.size() / 2),
                 std::move(inserted));
  return entries;
}

}  // namespace miren::bench
