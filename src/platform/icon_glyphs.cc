/*
 * Holds a fixed table that maps icon code points to glyphs of the substitute font, and answers
 * lookups by binary search. The search depends on the table being in code point order, which the
 * compiler checks.
 */
#include "platform/icon_glyphs.h"

#include <algorithm>
#include <array>

namespace miren::platform {

namespace {

// A new icon goes in at its sorted place and the size goes up with it. If the size is too large,
// the zeroed entry left at the end breaks the order check.
constexpr std::array<IconGlyph, 23> kIcons = {{
    {U'\uE70D', U'\uE5CF', "chevron down"},   // expand_more
    {U'\uE713', U'\uE8B8', "settings"},       // settings
    {U'\uE72C', U'\uE5D5', "refresh"},        // refresh
    {U'\uE73E', U'\uE5CA', "check mark"},     // check
    {U'\uE767', U'\uE050', "volume"},         // volume_up
    {U'\uE768', U'\uE037', "play"},           // play_arrow
    {U'\uE76B', U'\uE5CB', "chevron left"},   // chevron_left
    {U'\uE76C', U'\uE5CC', "chevron right"},  // chevron_right
    {U'\uE771', U'\uE40A', "personalize"},    // palette
    {U'\uE774', U'\uE80B', "globe"},          // public
    {U'\uE787', U'\uE878', "calendar"},       // event
    {U'\uE7F4', U'\uE30C', "monitor"},        // desktop_windows
    {U'\uE7FC', U'\uEA28', "game"},           // sports_esports
    {U'\uE80F', U'\uE88A', "home"},           // home
    {U'\uE82D', U'\uEA19', "guide"},          // menu_book
    {U'\uE896', U'\uF090', "download"},       // download
    {U'\uE897', U'\uE8FD', "help"},           // help_outline
    {U'\uE8A5', U'\uEF42', "document"},       // article
    {U'\uE8BB', U'\uE5CD', "close"},          // close
    {U'\uE90F', U'\uE869', "repair"},         // build
    {U'\uE921', U'\uE15B', "minimise"},       // remove
    {U'\uE968', U'\uE875', "server"},         // dns
    {U'\uE9D5', U'\uF0C5', "check list"},     // fact_check
}};

static_assert(std::is_sorted(kIcons.begin(), kIcons.end(),
                             [](const IconGlyph& a, const IconGlyph& b) {
                               return a.codePoint < b.codePoint;
                             }));

}  // namespace

// The table is static, so the span stays valid for the whole run.
std::span<const IconGlyph> IconGlyphs() { return kIcons; }

std::optional<char32_t> IconSubstitute(char32_t codePoint) {
  auto it = std::lower_bound(
      kIcons.begin(), kIcons.end(), codePoint,
      [](const IconGlyph& icon, char32_t value) { return icon.codePoint < value; });
  // The search gives the first entry not below the value: U+E70E lands on U+E713 and is rejected
  // as unequal. Values above the last entry give end(), which must be tested before it is read.
  if (it == kIcons.end() || it->codePoint != codePoint) return std::nullopt;
  return it->substitute;
}

}  // namespace miren::platform
