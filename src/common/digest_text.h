// A digest as text: normally 32 lower-case hexadecimal characters, or empty
// when none could be taken. Held inline, so a manifest or a file cache of
// many thousand files keeps no allocation of its own per digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace miren {

class DigestText {
 public:
  static constexpr std::size_t kMaxSize = 32;

  DigestText() = default;
  // A text longer than kMaxSize is no digest of ours; it gives an empty one,
  // which matches no digest.
  DigestText(std::string_view text) {  // NOLINT: converts like a string
    if (text.size() > kMaxSize) return;
    std::memcpy(text_, text.data(), text.size());
    size_ = static_cast<std::uint8_t>(text.size());
  }
  DigestText(const std::string& text) : DigestText(std::string_view(text)) {}  // NOLINT
  DigestText(const char* text) : DigestText(std::string_view(text)) {}         // NOLINT

  std::string_view view() const { return std::string_view(text_, size_); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  const char* begin() const { return text_; }
  const char* end() const { return text_ + size_; }

  friend bool operator==(const DigestText& a, const DigestText& b) { return a.view() == b.view(); }
  friend bool operator==(const DigestText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const DigestText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const DigestText& a, const char* b) {
    return a.view() == std::string_view(b);
  }
  friend std::ostream& operator<<(std::ostream& out, const DigestText& digest) {
    return out << digest.view();
  }

 private:
  char text_[kMaxSize] = {};
  std::uint8_t size_ = 0;
};

}  // namespace miren
