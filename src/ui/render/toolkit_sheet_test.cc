// Paints every toolkit operation on one 1100 x 700 sheet and saves it as
// build/test-artifacts/toolkit.png for people to look at. The assertions are
// about the file being written; the pixels are checked by the other tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/icon_glyphs.h"
#include "platform/image_codec.h"
#include "ui/render/toolkit.h"

namespace miren {
namespace {

using platform::Brush;
using platform::PointF;

// The box is 16 pixels high and the text sits in its vertical middle. The width w is a hard limit,
// because DrawTextBox ends longer text in an ellipsis, so callers choose w to stay inside their
// column step, such as 100 for toggles that are 110 apart.
void Label(Canvas& c, const std::string& text, float x, float y, float w) {
  DrawTextBox(c, text, RectF{x, y, w, 16}, 11, FontStyle::kRegular, Palette::TextSecondary,
              TextAlign::kNear, TextAlign::kCenter);
}

void Heading(Canvas& c, const std::string& text, float x, float y) {
  DrawTextBox(c, text, RectF{x, y, 400, 22}, 13, FontStyle::kBold, 0xFFCDCFDE, TextAlign::kNear,
              TextAlign::kCenter);
}

// A stand-in for the blurred theme picture behind the glass cards.
Bitmap BlurredStandIn(int w, int h) {
  // The canvas draws into b through a pointer, so b is declared first and outlives it.
  Bitmap b(w, h, platform::PixelFormat::kPremultipliedArgb);
  std::unique_ptr<Canvas> c = platform::CreateBitmapCanvas(&b);
  SetHighQuality(*c);
  c->FillRectangle(
      Brush::LinearGradient(PointF{0, 0}, PointF{float(w), float(h)}, 0xFF3A2A78, 0xFF0E5A6A),
      RectF{0, 0, float(w), float(h)});
  // Both colours share one RGB value and differ only in alpha, so the glow fades out without
  // changing hue. Brush and ellipse use the same rectangle and must be moved together.
  c->FillEllipse(Brush::RadialGradient(RectF{100, 40, 300, 220}, 0xC0F0BE3C, 0x00F0BE3C),
                 RectF{100, 40, 300, 220});
  // Pending drawing has to reach the bitmap before it is handed back as a finished picture.
  c->Flush();
  return b;
}

std::string Hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Paints back to front: background, picture and shade first, then the sections from top to bottom.
// Nothing is laid out automatically. Each section has fixed coordinates, so one that grows has to
// be checked against the heading below it.
void PaintSheet(Canvas& c, const Bitmap& blurred) {
  const Argb accent = kDefaultAccent;
  c.FillRectangle(Brush::Solid(Palette::Background), RectF{0, 0, 1100, 700});
  c.DrawBitmap(blurred, RectF{0, 0, 1100, 700});
  // The gradient runs to 701 while the rectangle stops at 700, so the last painted row still lies
  // inside the gradient.
  c.FillRectangle(Brush::LinearGradient(PointF{0, 300}, PointF{0, 701}, 0x0006070E, 0xD706070E),
                  RectF{0, 300, 1100, 400});

  // Glass cards over the gradient, with and without the blurred picture.
  Heading(c, "Glass cards", 24, 12);
  DrawGlassCard(c, RectF{24, 40, 250, 120}, 12, 150, accent, &blurred);
  DrawTextBox(c, "tint 150, blurred picture", RectF{40, 52, 220, 26}, 13, FontStyle::kBold,
              Palette::TextPrimary, TextAlign::kNear, TextAlign::kCenter);
  DrawGlyph(c, U'\uE8A5', RectF{40, 90, 20, 26}, 14, accent);
  DrawTextBox(c, "LATEST NEWS", RectF{64, 90, 200, 26}, 13, FontStyle::kBold, 0xFFCDCFDE,
              TextAlign::kNear, TextAlign::kCenter);
  // With a null picture the card's tint lies straight over what is already on the sheet, here the
  // same gradient.
  DrawGlassCard(c, RectF{294, 40, 250, 120}, 14, 165, accent, nullptr);
  DrawTextBox(c, "tint 165, no picture", RectF{310, 52, 220, 26}, 13, FontStyle::kBold,
              Palette::TextPrimary, TextAlign::kNear, TextAlign::kCenter);

  // Buttons in their four looks.
  Heading(c, "Buttons: idle, hover, pressed, disabled", 570, 12);
  // The pressed look is also hovered, as it is when the pointer holds a button down. The loop
  // below takes exactly four entries, and the last column spans 964 to 1074, inside the sheet's
  // 1100.
  struct Look {
    const char* name;
    bool enabled, hovered, pressed;
  } looks[] = {{"idle", true, false, false},
               {"hover", true, true, false},
               {"pressed", true, true, true},
               {"disabled", false, false, false}};
  for (int i = 0; i < 4; ++i) {
    const Look& l = looks[i];
    float x = 580 + 128.0f * i;
    RectF button{x, 46, 110, 44};
    DrawPrimaryButton(c, button, accent, l.enabled, l.hovered, l.pressed, 14);
    // DrawPrimaryButton draws no text and moves its own body down one pixel when pressed. The
    // label must make the same move, from 46 to 47, or it would seem to slide on the button.
    RectF content{x, 46.0f + (l.pressed ? 1 : 0), 110, 44};
    DrawTextBox(c, "PLAY", content, 20, FontStyle::kBoldItalic,
                l.enabled ? Palette::White : 0xA0FFFFFF, TextAlign::kCenter, TextAlign::kCenter);
    RectF secondary{x + 30, 104, 52, 58};
    DrawSecondaryButton(c, secondary, accent, l.enabled, l.hovered, l.pressed, 8);
    float dy = l.pressed ? 1 : 0;
    // Moves each channel 30% of the way to white and truncates: a channel of 100 becomes 100 + 155
    // * 0.3 = 146.5, so 146.
    Argb glyph = l.enabled ? BlendColor(accent, 255, 255, 255, 0.3f, 0xFF) : Palette::TextDim;
    DrawGlyph(c, U'\uE9D5', RectF{secondary.x, 108 + dy, 52, 30}, 18, glyph);
    DrawTextBox(c, "Check", RectF{secondary.x, 138 + dy, 52, 18}, 11, FontStyle::kBold,
                l.enabled ? Palette::TextPrimary : Palette::TextDim, TextAlign::kCenter,
                TextAlign::kCenter);
    Label(c, l.name, x, 166, 110);
  }

  // Toggles.
  Heading(c, "Toggles", 24, 184);
  struct Toggle {
    const char* name;
    bool on, hovered;
  } toggles[] = {{"on", true, false}, {"off", false, false}, {"off, hovered", false, true}};
  for (int i = 0; i < 3; ++i) {
    float x = 24 + 110.0f * i;
    DrawToggle(c, RectF{x, 214, 44, 22}, accent, toggles[i].on, toggles[i].hovered);
    Label(c, toggles[i].name, x, 240, 100);
  }

  // Social icons, in a row like the header's.
  Heading(c, "Social icons", 380, 184);
  // Each string is both the lookup name and the caption, which works because DrawSocialIcon
  // ignores case. "Website" gives the globe, the same icon that unknown names get.
  const char* socials[] = {"Discord", "Instagram", "TikTok", "Facebook", "YouTube", "Website"};
  for (int i = 0; i < 6; ++i) {
    float x = 380 + 76.0f * i;
    FillRoundedRect(c, RectF{x, 212, 34, 34}, 10, 0x1AFFFFFF);
    DrawSocialIcon(c, socials[i], RectF{x, 212, 34, 34}, Palette::TextPrimary);
    // The caption starts 10 pixels left of its tile and is 70 wide, which leaves 6 pixels before
    // the next one at a step of 76.
    Label(c, socials[i], x - 10, 250, 70);
  }

  // Every mapped icon glyph with its code point.
  Heading(c, "Icon glyphs", 24, 276);
  // Counts the icons to place them in rows of twelve: index 13 is column 1 of row 1, at x 112 and
  // y 378. Two rows fit; a third would start at 452 and run into the Text heading at 458.
  int index = 0;
  for (const platform::IconGlyph& icon : platform::IconGlyphs()) {
    float x = 24 + 88.0f * (index % 12);
    float y = 304 + 74.0f * (index / 12);
    FillRoundedRect(c, RectF{x, y, 80, 66}, 8, 0x14FFFFFF);
    DrawGlyph(c, icon.codePoint, RectF{x, y + 4, 80, 34}, 22, Palette::White);
    DrawTextBox(c, Hex(icon.codePoint), RectF{x, y + 38, 80, 14}, 10, FontStyle::kBold,
                Palette::TextSecondary, TextAlign::kCenter, TextAlign::kCenter);
    DrawTextBox(c, std::string(icon.name), RectF{x, y + 51, 80, 14}, 10, FontStyle::kRegular,
                Palette::TextDim, TextAlign::kCenter, TextAlign::kCenter);
    ++index;
  }

  // Text: three styles, three alignments each way, an elided line.
  Heading(c, "Text", 24, 458);
  const FontStyle styles[] = {FontStyle::kRegular, FontStyle::kBold, FontStyle::kBoldItalic};
  const char* styleNames[] = {"Regular 16", "Bold 16", "Bold italic 16"};
  const TextAlign aligns[] = {TextAlign::kNear, TextAlign::kCenter, TextAlign::kFar};
  // The row i picks both the style and the vertical alignment, the column j the horizontal one.
  // The nine boxes so cover every pair of alignments, but each style appears with one vertical
  // alignment only. For i = 2 and j = 0, bold italic text sits at the bottom left of the box at
  // (24, 580).
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      RectF box{24 + 240.0f * j, 488 + 46.0f * i, 224, 38};
      c.DrawRectangle(platform::Pen{Palette::BorderFaint, 1}, box);
      DrawTextBox(c, styleNames[i], box, 16, styles[i], Palette::TextPrimary, aligns[j], aligns[i]);
    }
  }
  RectF elided{760, 488, 316, 38};
  // The outline shows the exact text box, so text that spills over is easy to spot.
  c.DrawRectangle(platform::Pen{Palette::Amber, 1}, elided);
  DrawTextBox(c, "A status line far too long for its box ends in an ellipsis", elided, 16,
              FontStyle::kRegular, Palette::TextPrimary, TextAlign::kNear, TextAlign::kCenter);
  Label(c, "elided, one line", 760, 528, 200);
  RectF wrapped{760, 556, 316, 44};
  c.DrawRectangle(platform::Pen{Palette::Amber, 1}, wrapped);
  // Goes to the canvas directly because DrawTextBox keeps to one line; the last argument of the
  // format turns wrapping on.
  c.DrawText(
      "cannot open https://patch.example/manifest.txt (error 12029), please check the "
      "connection and try again",
      wrapped, platform::Font{"Segoe UI", 14, FontStyle::kRegular}, Palette::Red,
      platform::TextFormat{TextAlign::kNear, TextAlign::kCenter,
                           platform::TextTrimming::kEllipsisWord, true});
  Label(c, "wrapped, trimmed at a word", 760, 602, 200);

  // The palette.
  Heading(c, "Palette", 24, 630);
  const Argb colours[] = {Palette::Background,  Palette::PanelDark,     Palette::BorderFaint,
                          Palette::TextPrimary, Palette::TextSecondary, Palette::TextDim,
                          Palette::Green,       Palette::Red,           Palette::Amber,
                          Palette::White,       Palette::DiscordBlue,   accent};
  // The count must match the array above: a colour added there needs a higher limit here, and one
  // removed without lowering it would read past the end.
  for (int i = 0; i < 12; ++i) {
    RectF swatch{120 + 46.0f * i, 634, 36, 36};
    FillRoundedRect(c, swatch, 6, colours[i]);
    // The pale outline keeps a swatch visible when its colour is close to the picture behind it.
    Path outline;
    RoundedRectPath(outline, swatch, 6);
    c.DrawPath(platform::Pen{0x46FFFFFF, 1}, outline);
  }
}

TEST(ToolkitSheetTest, WritesTheSheetForReview) {
  Bitmap sheet(1100, 700, platform::PixelFormat::kArgb);
  std::unique_ptr<Canvas> canvas = platform::CreateBitmapCanvas(&sheet);
  ASSERT_NE(canvas, nullptr);
  SetHighQuality(*canvas);
  Bitmap blurred = BlurredStandIn(1100, 700);
  PaintSheet(*canvas, blurred);
  // Flushed before the status is read and the bitmap saved, so that both reflect the finished
  // drawing.
  canvas->Flush();
  EXPECT_EQ(canvas->lastStatus(), platform::CanvasStatus::kOk);

  const std::string folder = std::string(MIREN_SOURCE_DIR) + "/build/test-artifacts";
  // The parent folder comes first. On a second run both folders exist already, and these
  // assertions need a true result then as well.
  ASSERT_TRUE(platform::CreateFolder(std::string(MIREN_SOURCE_DIR) + "/build"));
  ASSERT_TRUE(platform::CreateFolder(folder));
  const std::string path = folder + "/toolkit.png";
  ASSERT_TRUE(SavePng(sheet, path));
  // Reading the file back shows that it decodes as an image of the full size. Pixel values are not
  // compared.
  Bitmap back;
  std::string error;
  ASSERT_TRUE(platform::DecodeImageFile(path, &back, &error)) << error;
  EXPECT_EQ(back.width(), 1100);
  EXPECT_EQ(back.height(), 700);
}

}  // namespace
}  // namespace miren
