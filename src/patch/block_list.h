// A list that grows in blocks that never move (the manifest's file list).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace miren {

// A list of values in blocks of 4096 that never move: it grows without
// copying itself, so its peak is its size.
template <typename T>
class BlockList {
 public:
  BlockList() = default;
  BlockList(const BlockList& other) {
    for (std::size_t i = 0; i < other.size_; ++i) push_back(other[i]);
  }
  BlockList& operator=(const BlockList&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return blocks_[i >> kBits][i & (kBlock - 1)]; }
  const T& operator[](std::size_t i) const { return blocks_[i >> kBits][i & (kBlock - 1)]; }
  void push_back(const T& value) {
    if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<T[]>(kBlock));
    (*this)[size_++] = value;
  }
  void resize(std::size_t size) {
    while (size_ < size) push_back(T{});
  }

 private:
  static constexpr unsigned kBits = 12;
  static constexpr std::size_t kBlock = std::size_t{1} << kBits;
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace miren
