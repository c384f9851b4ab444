// Cuts text that arrives in pieces into its LF-separated lines, holding
// back only the line that has not ended yet. Each line is handed over
// without its LF (a CR before it stays); a last line without an LF counts
// too, an empty text has no line.
#pragma once

#include <string>
#include <string_view>

namespace miren {

class LineSplitter {
 public:
  template <typename Visit>
  void Feed(std::string_view bytes, Visit visit) {
    while (!bytes.empty()) {
      const std::size_t newline = bytes.find('\n');
      if (newline == std::string_view::npos) {
        partial_.append(bytes);
        return;
      }
      if (partial_.empty()) {
        visit(bytes.substr(0, newline));
      } else {
        partial_.append(bytes.substr(0, newline));
        visit(std::string_view(partial_));
        partial_.clear();
      }
      bytes.remove_prefix(newline + 1);
    }
  }

  template <typename Visit>
  void Finish(Visit visit) {
    if (!partial_.empty()) visit(std::string_view(partial_));
    partial_.clear();
  }

 private:
  std::string partial_;
};

}  // namespace miren
