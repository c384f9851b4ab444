// Paints the options dialog from its state: the frame and header, the page
// tabs, the current page's labels and items, the buttons and the open list.
#pragma once

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace miren {

class COptionDlg;

// Paints the whole dialog at (0, 0); the canvas should cover 760 x 640.
void PaintOptionDialog(platform::Canvas& canvas, const COptionDlg& dialog);

// Paints the dialog into a 760 x 640 bitmap of the caller (any pixel
// format); false when the bitmap has another size.
bool RenderOptionDialog(const COptionDlg& dialog, platform::Bitmap* target);

}  // namespace miren
