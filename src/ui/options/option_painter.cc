/*
 * Draws the options dialog from the state of a const COptionDlg and keeps nothing between calls.
 * RenderOptionDialog checks a bitmap, opens a canvas on it and passes that to PaintOptionDialog,
 * which runs the part painters in turn. These take rectangles from the layout and values, hover,
 * press and scroll state from the dialog, and leave the shapes and text to the toolkit. Hover
 * codes are compared with slot numbers for items and with hit constants for the rest.
 */
#include "ui/options/option_painter.h"

#include <algorithm>
#include <memory>
#include <string>

#include "ui/options/option_dialog.h"
#include "ui/options/option_slots.h"
#include "ui/render/toolkit.h"

namespace miren {
namespace {

using platform::Brush;
using platform::PointF;

constexpr Argb kTextEnabled = Palette::TextPrimary;
constexpr Argb kTextDisabled = Palette::TextDim;
// Opaque, so the items under an open list do not show through it.
constexpr Argb kListPanel = 0xFF181928;

// These code points lie in Unicode's private use area, so what they show depends on the font that
// DrawGlyph uses.
constexpr char32_t kSettingsGlyph = U'\uE713';
constexpr char32_t kCloseGlyph = U'\uE8BB';
constexpr char32_t kChevronGlyph = U'\uE70D';
constexpr char32_t kCheckGlyph = U'\uE73E';
// Indexed, like the names below, by the value of OptionPage. A new page needs an entry in both
// arrays, since a name left out would be a null pointer.
constexpr char32_t kTabGlyphs[kOptionPageCount] = {U'\uE7F4', U'\uE767', U'\uE7FC', U'\uE771'};
constexpr const char* kTabNames[kOptionPageCount] = {"Video", "Audio", "Game Play", "Interface"};

// The texts are the system's own ASCII; only their letters change.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    // Bytes outside a to z pass through unchanged, and the result does not depend on the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Centres vertically in the box, so callers can pass the full height of a control or row and need
// not work out a baseline.
void Text(Canvas& c, const std::string& text, const RectF& box, float size, FontStyle style,
          Argb color, TextAlign horizontal = TextAlign::kNear) {
  DrawTextBox(c, text, box, size, style, color, horizontal, TextAlign::kCenter);
}

void OutlineRoundedRect(Canvas& c, const RectF& rect, float radius, Argb color, float width) {
  Path path;
  RoundedRectPath(path, rect, radius);
  c.DrawPath(platform::Pen{color, width}, path);
}

void PaintFrameAndHeader(Canvas& c, const COptionDlg& dialog) {
  const Argb accent = dialog.accent();
  c.FillRectangle(Brush::Solid(Palette::Background), RectF{0, 0, 760, 640});
  // Laid over the solid background, the accent fades from alpha 0x2D at the top to nothing at y =
  // 220; below that the plain background colour remains.
  c.FillRectangle(
      Brush::LinearGradient(PointF{0, 0}, PointF{0, 220}, platform::WithAlpha(accent, 0x2D),
                            platform::WithAlpha(accent, 0)),
      RectF{0, 0, 760, 220});
  // One pixel less than the dialog in both directions, so the right and bottom lines fall on
  // column 759 and row 639, still inside the picture.
  c.DrawRectangle(platform::Pen{platform::WithAlpha(accent, 0x78), 1}, RectF{0, 0, 759, 639});

  DrawGlyph(c, kSettingsGlyph, RectF{18, 0, 30, 56}, 18, accent);
  Text(c, "Options", RectF{54, 0, 200, 56}, 20, FontStyle::kBold, Palette::TextPrimary);
  const RectF close = kCloseRect.ToRectF();
  if (dialog.hoverCode() == hit::kClose) FillRoundedRect(c, close, 6, 0xDCD23246);
  DrawGlyph(c, kCloseGlyph, close, 12, Palette::TextPrimary);
}

void PaintTabs(Canvas& c, const COptionDlg& dialog) {
  for (int i = 0; i < kOptionPageCount; ++i) {
    // Tabs are 142 wide with a gap of 8, so tab 2 covers 324 to 466. The loop index serves as page
    // value and as offset from kFirstTab, so the order on screen has to follow the enum.
    const float x = 24.0f + 150.0f * i;
    const bool selected = static_cast<int>(dialog.page()) == i;
    const bool hovered = dialog.hoverCode() == hit::kFirstTab + i;
    // Selection is tested first, so hovering over the current tab does not change its fill.
    const Argb fill = selected  ? platform::WithAlpha(dialog.accent(), 0xE6)
                      : hovered ? 0x28FFFFFF
                                : 0x12FFFFFF;
    FillRoundedRect(c, RectF{x, 66, 142, 36}, 18, fill);
    DrawGlyph(c, kTabGlyphs[i], RectF{x + 16, 66, 22, 36}, 14,
              selected ? Palette::White : Palette::TextSecondary);
    Text(c, kTabNames[i], RectF{x + 42, 66, 96, 36}, 14,
         selected ? FontStyle::kBold : FontStyle::kRegular,
         selected ? Palette::White : Palette::TextPrimary);
  }
  c.FillRectangle(Brush::Solid(0x1AFFFFFF), RectF{24, 110, 712, 1});
}

void PaintLabels(Canvas& c, const COptionDlg& dialog) {
  for (const OptionLabel& label : dialog.labels()) {
    // The mode is read again on each paint, so the note follows a change of mode without a new
    // layout.
    std::string text = label.text == kModeNoteMarker
                           ? ModeDescription(dialog.model().Value(slot::kMode))
                           : label.text;
    if (label.header) {
      Text(c, UpperAscii(std::move(text)), label.rect.ToRectF(), 12, FontStyle::kBold,
           Palette::TextSecondary);
    } else {
      Text(c, text, label.rect.ToRectF(), 13, FontStyle::kRegular, Palette::TextSecondary);
    }
  }
}

// The label left of a control, inset from the row's left edge.
RectF LabelBox(const OptionItem& item, float top, float height) {
  // Leaves 8 pixels at both ends. For a row starting at 24 with its control at 186, the label runs
  // from 32 to 178.
  return RectF{float(item.row.left + 8), top, float(item.control.left - item.row.left - 16),
               height};
}

void PaintChoice(Canvas& c, const COptionDlg& dialog, const OptionItem& item, bool enabled) {
  const RectF box = item.control.ToRectF();
  const Argb text = enabled ? kTextEnabled : kTextDisabled;
  Text(c, item.label, LabelBox(item, box.y, box.height), 15, FontStyle::kRegular, text);
  const bool open = dialog.openList() == item.slot;
  // An item's hover code is its plain slot number. An open list keeps the accent fill even after
  // the pointer has moved on to the list's rows, whose codes differ.
  if (open || dialog.hoverCode() == item.slot) {
    FillRoundedRect(c, box, 8, platform::WithAlpha(dialog.accent(), 0x37));
    if (open) OutlineRoundedRect(c, box, 8, dialog.accent(), 1.2f);
  } else {
    FillRoundedRect(c, box, 8, enabled ? 0x1AFFFFFF : 0x0CFFFFFF);
  }
  // The text stops 28 pixels short of the right edge, where the chevron goes.
  Text(c, dialog.ChoiceValueText(item.slot), RectF{box.x + 12, box.y, box.width - 40, box.height},
       14, FontStyle::kRegular, text);
  DrawGlyph(c, kChevronGlyph, RectF{box.right() - 30, box.y, 22, box.height}, 10,
            enabled ? Palette::TextSecondary : 0x3CFFFFFF);
}

void PaintSwitch(Canvas& c, const COptionDlg& dialog, const OptionItem& item, bool enabled) {
  const bool hovered = dialog.hoverCode() == item.slot;
  const RectF row = item.row.ToRectF();
  if (hovered && !item.label.empty()) FillRoundedRect(c, row, 8, 0x0EFFFFFF);
  Text(c, item.label, LabelBox(item, row.y, row.height), 14, FontStyle::kRegular,
       enabled ? kTextEnabled : kTextDisabled);
  const RectF control = item.control.ToRectF();
  const bool on = dialog.model().Value(item.slot) != 0;
  // The toolkit's toggle is used for enabled switches alone; the dimmed form is drawn by hand
  // below and still shows on which side the knob is.
  if (enabled) {
    DrawToggle(c, control, dialog.accent(), on, hovered);
    return;
  }
  FillRoundedRect(c, control, control.height / 2, 0x1AFFFFFF);
  // Leaves a margin of 3 around the knob. A control from 318 to 360, 22 high, gets a 16-pixel knob
  // at x = 321 when off and at 341 when on.
  const float knob = control.height - 6;
  const float knobX = on ? control.right() - 3 - knob : control.x + 3;
  c.FillEllipse(Brush::Solid(0x46FFFFFF), RectF{knobX, control.y + 3, knob, knob});
}

// Takes no enabled flag, so a slider looks the same whatever IsEnabled says about its slot.
void PaintSlider(Canvas& c, const COptionDlg& dialog, const OptionItem& item) {
  const RectF control = item.control.ToRectF();
  Text(c, item.label, LabelBox(item, control.y, control.height), 15, FontStyle::kRegular,
       Palette::TextPrimary);
  const float centreY = control.y + control.height / 2;
  const RectF track{control.x, centreY - 3, control.width, 6};
  FillRoundedRect(c, track, 3, 0x2DFFFFFF);

  const int value = dialog.model().Value(item.slot);
  // The value counts as a percentage, so a slider slot has to stay within 0 to 100 or the knob
  // leaves its track. A value of 50 on a 288-pixel track fills 144.
  const float fill = float(value) * track.width / 100.0f;
  if (fill > 0) {
    Path path;
    // Two rounded ends of radius 3 need a width of 6. A value of 1 on a 288-pixel track would fill
    // 2.88 and is drawn as 6, while the knob keeps to the exact position.
    RoundedRectPath(path, RectF{track.x, track.y, std::max(fill, 6.0f), track.height}, 3);
    const Argb from = BlendColor(dialog.accent(), 255, 255, 255, 0.3f, 0xFF);
    // The gradient spans the whole track rather than the filled part, so the colour at a given x
    // stays put while the value changes.
    c.FillPath(Brush::LinearGradient(PointF{track.x - 1, centreY},
                                     PointF{track.right() + 1, centreY}, from, dialog.accent()),
               path);
  }
  // During a drag the knob stays enlarged even when the hover code no longer names this slider.
  const bool active = dialog.hoverCode() == item.slot || dialog.draggedSlider() == item.slot;
  const float knob = active ? 18 : 16;
  c.FillEllipse(Brush::Solid(Palette::White),
                RectF{track.x + fill - knob / 2, centreY - knob / 2, knob, knob});

  // Ends 8 pixels before the row's right edge. The text is aligned to that end, so values of
  // different lengths line up in a column.
  const RectF valueBox{control.right() + 14, control.y,
                       float(item.row.right - item.control.right - 22), control.height};
  Text(c, dialog.SliderValueText(item.slot), valueBox, 14, FontStyle::kBold, Palette::TextPrimary,
       TextAlign::kFar);
}

void PaintItems(Canvas& c, const COptionDlg& dialog) {
  for (const OptionItem& item : dialog.items()) {
    // Asked anew on each paint, because it can depend on other values: borderless mode, for one,
    // dims the resolution and the refresh rate.
    const bool enabled = dialog.IsEnabled(item.slot);
    switch (item.kind) {
      case OptionItemKind::kChoice:
        PaintChoice(c, dialog, item, enabled);
        break;
      case OptionItemKind::kSwitch:
        PaintSwitch(c, dialog, item, enabled);
        break;
      case OptionItemKind::kSlider:
        PaintSlider(c, dialog, item);
        break;
    }
  }
}

void PaintButtons(Canvas& c, const COptionDlg& dialog) {
  const bool cancelPressed = dialog.pressedCode() == hit::kCancel;
  // A copy, because the rectangle moves for the caption. The move has to come after the button is
  // drawn, or the button's box would shift as well.
  RectF cancel = kCancelRect.ToRectF();
  DrawSecondaryButton(c, cancel, dialog.accent(), true, dialog.hoverCode() == hit::kCancel,
                      cancelPressed, 8);
  if (cancelPressed) cancel.y += 1;  // the caption goes down with its button
  Text(c, "Cancel", cancel, 15, FontStyle::kRegular, Palette::TextPrimary, TextAlign::kCenter);

  const bool savePressed = dialog.pressedCode() == hit::kSave;
  RectF save = kSaveRect.ToRectF();
  DrawPrimaryButton(c, save, dialog.accent(), true, dialog.hoverCode() == hit::kSave, savePressed,
                    10);
  if (savePressed) save.y += 1;
  Text(c, "Save", save, 16, FontStyle::kBold, Palette::White, TextAlign::kCenter);
}

void PaintOpenList(Canvas& c, const COptionDlg& dialog) {
  if (dialog.openList() < 0) return;
  const RectF panel = dialog.ListRect().ToRectF();
  if (panel.width <= 0) return;
  const Argb accent = dialog.accent();
  // The shadow goes first, 2 right and 4 down, so the panel covers it except for a strip along the
  // right and bottom edges.
  FillRoundedRect(c, RectF{panel.x + 2, panel.y + 4, panel.width, panel.height}, 9, 0x78000000);
  FillRoundedRect(c, panel, 8, kListPanel);
  OutlineRoundedRect(c, panel, 8, platform::WithAlpha(accent, 0x96), 1);

  const int slotNumber = dialog.openList();
  const int rows = dialog.ListRows();
  const int choices = dialog.ListChoiceCount();
  const int current = dialog.model().Value(slotNumber);
  for (int k = 0; k < rows; ++k) {
    // The index in the full list. The current value and the hover codes are counted this way too:
    // with a scroll of 4, the top row is choice 4.
    const int n = dialog.listScroll() + k;
    const RectF row{panel.x + 4, panel.y + 4 + 30.0f * k, panel.width - 8, 30};
    const bool selected = n == current;
    // Hover wins over the fill of the selected row, which still keeps its check mark and bold
    // text.
    if (dialog.hoverCode() == hit::kFirstListRow + n) {
      FillRoundedRect(c, row, 6, platform::WithAlpha(accent, 0x5A));
    } else if (selected) {
      FillRoundedRect(c, row, 6, 0x16FFFFFF);
    }
    if (selected) DrawGlyph(c, kCheckGlyph, RectF{row.x + 4, row.y, 20, 30}, 11, accent);
    Text(c, ChoiceText(dialog.model(), slotNumber, n), RectF{row.x + 28, row.y, row.width - 32, 30},
         14, selected ? FontStyle::kBold : FontStyle::kRegular, Palette::TextPrimary);
  }
  if (choices > rows) {
    const float inner = panel.height - 12;
    // The thumb takes the visible share of the list but no less than 20 pixels. Twelve choices in
    // eight rows give a panel of 248, so inner is 236 and the thumb about 157; at scroll 4 it
    // starts about 85 below the panel's top and ends 6 above its bottom.
    const float thumb = std::max(20.0f, rows * inner / choices);
    const float y =
        panel.y + 6 + (inner - thumb) * dialog.listScroll() / std::max(1, choices - rows);
    FillRoundedRect(c, RectF{panel.right() - 7, y, 3, thumb}, 1.5f, 0x78FFFFFF);
  }
}

}  // namespace

// Later parts cover earlier ones. The frame must come first because it fills the whole area, and
// the open list last because it may lie over items.
void PaintOptionDialog(Canvas& canvas, const COptionDlg& dialog) {
  SetHighQuality(canvas);
  PaintFrameAndHeader(canvas, dialog);
  PaintTabs(canvas, dialog);
  PaintLabels(canvas, dialog);
  PaintItems(canvas, dialog);
  PaintButtons(canvas, dialog);
  PaintOpenList(canvas, dialog);
}

bool RenderOptionDialog(const COptionDlg& dialog, platform::Bitmap* target) {
  // The size has to match exactly. A null or differing target is turned away before anything is
  // drawn, and the bitmap stays the caller's in either case.
  if (!target || target->width() != kOptionDialogWidth || target->height() != kOptionDialogHeight) {
    return false;
  }
  std::unique_ptr<Canvas> canvas = platform::CreateBitmapCanvas(target);
  if (!canvas) return false;
  PaintOptionDialog(*canvas, dialog);
  // Flushed before returning, so the caller can read or save the pixels at once.
  canvas->Flush();
  return true;
}

}  // namespace miren
