#include "platform/text_cut.h"

#include <vector>

namespace miren::platform {
namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where a cut may fall, ascending: after each character, or before each blank
// that ends a word.
std::vector<std::size_t> CutPoints(std::string_view text, TextTrimming trimming) {
  std::vector<std::size_t> cuts;
  if (trimming == TextTrimming::kEllipsisWord) {
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (text[i] == ' ' && text[i - 1] != ' ') cuts.push_back(i);
    }
    if (!cuts.empty()) return cuts;
  }
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!IsContinuationByte(text[i])) cuts.push_back(i);
  }
  return cuts;
}

std::string WithEllipsis(std::string_view text, std::size_t cut) {
  std::string_view prefix = text.substr(0, cut);
  while (!prefix.empty() && prefix.back() == ' ') prefix.remove_suffix(1);
  std::string candidate(prefix);
  candidate += kEllipsis;
  return candidate;
}

}  // namespace

std::string CutToFit(std::string_view text, TextTrimming trimming,
                     const std::function<bool(std::string_view)>& fits) {
  if (trimming == TextTrimming::kNone || fits(text)) return std::string(text);
  const std::vector<std::size_t> cuts = CutPoints(text, trimming);
  // Longer prefixes never fit better, so a binary search finds the longest
  // that does in a few measurements.
  std::size_t fitting = 0;  // cuts[0 .. fitting) fit
  std::size_t failing = cuts.size();
  while (fitting < failing) {
    const std::size_t middle = fitting + (failing - fitting) / 2;
    if (fits(WithEllipsis(text, cuts[middle]))) {
      fitting = middle + 1;
    } else {
      failing = middle;
    }
  }
  if (fitting == 0) return std::string(kEllipsis);
  return WithEllipsis(text, cuts[fitting - 1]);
}

}  // namespace miren::platform
