// The launcher's icons as vector shapes, for systems whose icon font is
// missing or lacks a glyph (Windows 7 and 8.1 have no "Segoe MDL2 Assets",
// nor has Wine). Each shape is drawn on a 24-unit grid that fills the em
// square of the font size, as the icon font's glyphs do.
#pragma once

#include "platform/canvas.h"

namespace miren::platform {

// True when DrawIconShape knows the code point: the icon font's code points
// the painting code uses, and the note sign of the symbol font.
bool HasIconShape(char32_t codePoint);

// Fills the shape of `codePoint` into the square `em` (its side is the font
// size) in the colour; false, drawing nothing, when there is no such shape.
bool DrawIconShape(Canvas& canvas, char32_t codePoint, const RectF& em, Argb color);

}  // namespace miren::platform
