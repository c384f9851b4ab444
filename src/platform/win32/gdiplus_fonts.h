// Which installed font draws a text on this target, for the GDI+ canvas (its
// .cc files include the system's headers before this one).
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/gdiplus_objects.h"

namespace miren::platform::gdiplus {

// The family by name; a family that is not installed falls back to the
// text face of Windows, else to the installed sans face whose lines come
// nearest to its widths.
FontFamilyPtr FindFamily(const std::string& name);

// True when the family is installed and has a glyph for every character of
// the text (UTF-16 units); the answer is kept for the process's life.
bool FamilyHasGlyphs(const std::string& family, std::wstring_view text);

}  // namespace miren::platform::gdiplus
