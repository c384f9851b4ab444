// Shortening a text that does not fit its box to a prefix followed by "…",
// for drawing libraries that cut it silently instead (Wine's GDI+ ignores
// the ellipsis trimming it is asked for).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/canvas.h"

namespace miren::platform {

inline constexpr std::string_view kEllipsis = "\u2026";

// The longest prefix of the UTF-8 text, followed by an ellipsis, for which
// `fits` holds; the prefix ends between two characters (kEllipsisCharacter)
// or before a blank that follows a word (kEllipsisWord; a text without such a
// blank is cut between characters instead), and loses its trailing blanks.
// The text itself when it fits or the trimming is kNone; the ellipsis alone
// when no prefix fits. `fits` must hold for every prefix of one that fits.
std::string CutToFit(std::string_view text, TextTrimming trimming,
                     const std::function<bool(std::string_view)>& fits);

}  // namespace miren::platform
