// The painting code addresses icons by the code points of the "Segoe MDL2
// Assets" font. That font does not exist on this target: each code point the
// launcher uses is mapped here to the matching glyph of "Material Icons".
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace miren::platform {

inline constexpr std::string_view kIconFontFamily = "Segoe MDL2 Assets";
inline constexpr std::string_view kTextFontFamily = "Segoe UI";
inline constexpr std::string_view kSymbolFontFamily = "Segoe UI Symbol";

// The family that really draws the icons.
inline constexpr std::string_view kIconFontSubstitute = "Material Icons";

struct IconGlyph {
  char32_t codePoint;   // as the painting code names it
  char32_t substitute;  // the glyph of the substitute font
  std::string_view name;
};

// Every mapped icon, in code point order.
std::span<const IconGlyph> IconGlyphs();

// The substitute glyph for a code point; none when it is not an icon.
std::optional<char32_t> IconSubstitute(char32_t codePoint);

}  // namespace miren::platform
