// Paints the dialog's pages and lists into 760 x 640 bitmaps, probes the
// points whose colour a rule fixes, and saves each picture as
// build/test-artifacts/options-*.png for people to look at.
#include "ui/options/option_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "ui/options/option_dialog.h"
#include "ui/options/option_dialog_fixture.h"
#include "ui/options/option_slots.h"
#include "ui/render/toolkit.h"

namespace miren {
namespace {

using platform::Argb;
using platform::Bitmap;

constexpr Argb kAccent = 0xFF8C5AFF;
// Repeats the constant of the same name in option_painter.cc, which cannot be reached from here;
// the two have to change together.
constexpr Argb kListPanel = 0xFF181928;

// `color` laid over an opaque `base`.
Argb Over(Argb base, Argb color) {
  // Mixes the channels in proportion to the alpha of `color` and returns an opaque result. Laying
  // 0x16FFFFFF over 0xFF181928 gives 0xFF2C2D3B: red is 24 + 231 * 22 / 255, about 44.
  const double a = platform::AlphaOf(color) / 255.0;
  auto mix = [a](int below, int above) {
    return static_cast<std::uint32_t>(std::lround(below + (above - below) * a));
  };
  return platform::MakeArgb(0xFF, mix(platform::RedOf(base), platform::RedOf(color)),
                            mix(platform::GreenOf(base), platform::GreenOf(color)),
                            mix(platform::BlueOf(base), platform::BlueOf(color)));
}

// The dialog's background at a height: the accent fades out by y = 220.
Argb BackgroundAt(float y) {
  // Samples the gradient at the middle of the pixel row, hence the 0.5. At y = 84 the alpha is 45
  // * (1 - 84.5 / 220), about 27.7, rounded to 28.
  const double fade = y >= 220 ? 0 : 0x2D * (1 - (y + 0.5) / 220);
  return Over(Palette::Background, platform::WithAlpha(kAccent, std::lround(fade)));
}

::testing::AssertionResult Near(Argb actual, Argb expected, int tolerance) {
  // The tolerance holds for each channel by itself, alpha included, and makes room for rounding in
  // the canvas. The channels are held as int so that a difference below zero does not wrap round.
  for (int shift : {0, 8, 16, 24}) {
    const int a = (actual >> shift) & 0xFF;
    const int e = (expected >> shift) & 0xFF;
    if (std::abs(a - e) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08X, expected 0x%08X", actual, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// One pixel and the flat colour expected there. A point should keep clear of text and smoothed
// edges, where no single colour can be worked out.
struct Probe {
  int x, y;
  Argb expected;
  int tolerance;
  const char* what;
};

class OptionPainterTest : public ::testing::Test, public miren::testing::OptionDialogFixture {
 protected:
  std::unique_ptr<COptionDlg> Open(bool withAccountFile = true) {
    // The files are written before the dialog is opened, so that it finds them when it loads.
    WriteGameFiles(withAccountFile);
    auto dialog = OpenDialog(kAccent);
    dialog->SetHost(nullptr);  // painted off-screen, as the snapshot does
    return dialog;
  }

  // Paints, saves the picture for review and checks the probes.
  void PaintAndCheck(const COptionDlg& dialog, const std::string& name,
                     std::initializer_list<Probe> probes) {
    Bitmap picture(kOptionDialogWidth, kOptionDialogHeight, platform::PixelFormat::kArgb);
    // A failed ASSERT leaves this helper but not the test that called it, so the lines after the
    // call still run.
    ASSERT_TRUE(RenderOptionDialog(dialog, &picture));
    const std::string build = std::string(MIREN_SOURCE_DIR) + "/build";
    // The outer folder comes first, as the artifacts folder is created inside it.
    ASSERT_TRUE(platform::CreateFolder(build));
    ASSERT_TRUE(platform::CreateFolder(build + "/test-artifacts"));
    // Saved before the probes are checked, so a failing colour still leaves a picture to look at.
    EXPECT_TRUE(SavePng(picture, build + "/test-artifacts/options-" + name + ".png"));
    for (const Probe& p : probes) {
      // Near reports nothing but the two colours; the trace adds the picture, the point and what
      // was expected there.
      SCOPED_TRACE(::testing::Message()
                   << name << ": " << p.what << " at (" << p.x << ", " << p.y << ")");
      EXPECT_TRUE(Near(picture.GetPixel(p.x, p.y), p.expected, p.tolerance));
    }
  }
};

// The snapshot's way: no window, a quiet load, each page painted in turn and
// then the Players shown list with its second row hovered.
TEST_F(OptionPainterTest, PaintsWithoutAWindowAfterAQuietLoad) {
  int boxes = 0;
  // Stands in for the real message box and counts requests, so a load that is meant to be quiet
  // cannot stop the test to wait for a click.
  platform::ScopedMessageBoxHandler countBoxes([&boxes](const platform::MessageBoxRequest&) {
    ++boxes;
    return platform::MessageBoxAnswer::kOk;
  });
  // A second fixture whose game files are never written. The load from its folder must fail, and
  // do so without showing a box.
  miren::testing::OptionDialogFixture empty;
  platform::FixedDisplayModes modes(miren::testing::TwelveResolutions());
  COptionDlg missing(kAccent, empty.game.path(), modes);
  EXPECT_FALSE(missing.LoadQuietly());
  EXPECT_EQ(boxes, 0);

  WriteGameFiles(true);
  COptionDlg dialog(kAccent, game.path(), modes);
  ASSERT_TRUE(dialog.LoadQuietly());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Passes 0 to 3 take the four pages; pass 4 wraps round to Video, the page that has the
    // Players shown item, so that its list can be opened.
    dialog.SelectPage(static_cast<OptionPage>(i % 4));
    if (i == 4) {
      dialog.OpenList(slot::kPlayersShown);
      dialog.SetHoverCode(hit::kFirstListRow + 1);
    }
    Bitmap picture(kOptionDialogWidth, kOptionDialogHeight, platform::PixelFormat::kArgb);
    ASSERT_TRUE(RenderOptionDialog(dialog, &picture));
    // This point lies below the accent gradient and away from items and buttons, so it must match
    // without any tolerance on all the pages.
    EXPECT_EQ(picture.GetPixel(380, 630), Palette::Background);
  }
  EXPECT_EQ(boxes, 0);
}

TEST_F(OptionPainterTest, RefusesABitmapOfAnotherSize) {
  auto dialog = Open();
  // Larger than the dialog both ways, which shows that having enough room does not do: the size
  // must be the same.
  Bitmap wrong(1100, 700, platform::PixelFormat::kArgb);
  EXPECT_FALSE(RenderOptionDialog(*dialog, &wrong));
  EXPECT_FALSE(RenderOptionDialog(*dialog, nullptr));
}

TEST_F(OptionPainterTest, VideoPage) {
  auto dialog = Open();
  const Argb white = Palette::White;
  // The points follow from the layout. The Effects switch has its control at 24 + 229 - 54 = 199
  // to 241. A switch that is on is probed for its track on the left and one that is off on the
  // right, since the knob is at the other end. Above y = 220 the expected colour starts from
  // BackgroundAt, below it from the plain background.
  PaintAndCheck(
      *dialog, "video",
      {
          {380, 630, Palette::Background, 0, "background"},
          {206, 472, kAccent, 1, "Effects switch on"},
          {230, 472, white, 1, "its knob on the right"},
          {708, 472, Over(Palette::Background, 0x37FFFFFF), 2, "Reflections off"},
          {150, 84, Over(BackgroundAt(84), platform::WithAlpha(kAccent, 0xE6)), 3, "selected tab"},
          {290, 84, Over(BackgroundAt(84), 0x12FFFFFF), 3, "other tab"},
          {300, 110, Over(BackgroundAt(110), 0x1AFFFFFF), 3, "separator"},
          {300, 179, Over(BackgroundAt(179), 0x1AFFFFFF), 3, "Resolution box"},
          {250, 323, Over(Palette::Background, 0x2DFFFFFF), 2, "Max FPS track"},
      });
}

TEST_F(OptionPainterTest, BorderlessDimsResolutionAndRate) {
  auto dialog = Open();
  // Value 1 is Borderless. The probes tell the two fills apart: 0x0C for a disabled choice box
  // against 0x1A for an enabled one, at points 3 pixels below the top edge and so above the text.
  dialog->model().SetOptionValue(slot::kMode, 1);
  // Hovers over slot 0, the mode item, because items use their slot number as hover code.
  dialog->SetHoverCode(0);
  PaintAndCheck(*dialog, "video-borderless",
                {
                    {300, 179, Over(BackgroundAt(179), 0x0CFFFFFF), 3, "Resolution dimmed"},
                    {300, 215, Over(BackgroundAt(215), 0x0CFFFFFF), 3, "Refresh rate dimmed"},
                    {300, 143, Over(BackgroundAt(143), platform::WithAlpha(kAccent, 0x37)), 3,
                     "Mode box hovered"},
                });
}

TEST_F(OptionPainterTest, HoveredCloseGlyphAndTab) {
  auto dialog = Open();
  dialog->SetHoverCode(hit::kClose);
  PaintAndCheck(*dialog, "video-hover-close",
                {
                    {714, 40, Over(BackgroundAt(40), 0xDCD23246), 3, "close glyph backing"},
                    {706, 28, BackgroundAt(28), 2, "left of it"},
                });
  // Tab 2 covers 324 to 466, so x = 454 is near its right end. The second probe makes sure that
  // the backing goes away once the hover has moved on.
  dialog->SetHoverCode(hit::kFirstTab + 2);
  PaintAndCheck(*dialog, "video-hover-tab",
                {
                    {454, 84, Over(BackgroundAt(84), 0x28FFFFFF), 3, "hovered tab"},
                    {714, 40, BackgroundAt(40), 2, "close glyph without backing"},
                });
}

TEST_F(OptionPainterTest, AudioPage) {
  auto dialog = Open();
  // Music is row 2, at y = 145 + 56 * 2 = 257, which puts the middle of its track at 275. The
  // track runs from 232 to 520, so 50 % is at 232 + 144 = 376 and x = 450 lies on the unfilled
  // part.
  dialog->SelectPage(OptionPage::kAudio);
  // Music is at 50 % and muted; the others are not muted.
  PaintAndCheck(*dialog, "audio",
                {
                    {450, 275, Over(Palette::Background, 0x2DFFFFFF), 2, "music track past 50 %"},
                    {376, 275, Palette::White, 1, "music knob at 50 %"},
                    {688, 281, kAccent, 1, "music muted"},
                    {718, 169, Over(BackgroundAt(169), 0x37FFFFFF), 2, "effects not muted"},
                });
}

TEST_F(OptionPainterTest, GamePlayPageWithAndWithoutAnAccount) {
  {
    // The inner block ends this dialog before the second one is opened.
    auto dialog = Open(true);
    dialog->SelectPage(OptionPage::kGamePlay);
    // Refuse trades is on: the second switch, right column (control 682..724).
    PaintAndCheck(*dialog, "gameplay",
                  {
                      {690, 158, kAccent, 1, "Refuse trades on"},
                      {350, 158, Over(BackgroundAt(158), 0x37FFFFFF), 2, "Refuse duels off"},
                  });
  }
  // Uses a fixture of its own, so that the account file written above plays no part here.
  miren::testing::OptionDialogFixture noAccount;
  noAccount.WriteGameFiles(false);
  auto dialog = noAccount.OpenDialog(kAccent);
  dialog->SetHost(nullptr);
  dialog->SelectPage(OptionPage::kGamePlay);
  // Nested in the order of painting: background, pill, then the knob laid over the pill. The knob
  // covers 321 to 337, so x = 329 is its middle and x = 350 is clear of it.
  const Argb pill = Over(BackgroundAt(158), 0x1AFFFFFF);
  // Refuse duels (control 318..360, 147..169) off: knob 16 wide at 321.
  PaintAndCheck(*dialog, "gameplay-no-account",
                {
                    {350, 158, pill, 2, "dimmed pill"},
                    {329, 158, Over(pill, 0x46FFFFFF), 2, "dimmed knob"},
                });
}

TEST_F(OptionPainterTest, InterfacePage) {
  auto dialog = Open();
  // Both probed switches are in the first row, y = 212, whose controls run from 219 to 241.
  dialog->SelectPage(OptionPage::kInterface);
  // HP mini-gauge (slot 41) is off in the account file, Name display on.
  PaintAndCheck(*dialog, "interface",
                {
                    {326, 223, kAccent, 1, "Name display on"},
                    {718, 223, Over(BackgroundAt(223), 0x37FFFFFF), 2, "HP mini-gauge off"},
                });
}

TEST_F(OptionPainterTest, OpenLists) {
  auto dialog = Open();
  dialog->OpenList(slot::kPlayersShown);  // list 550..728 x 420..548
  // The row at index 1 covers 454 to 484 and the selected first row 424 to 454. The probes at y =
  // 469 and 439 are their middles, while y = 500 falls in a row that is neither hovered nor
  // selected. The shadow reaches 2 pixels past the panel's right edge at 728.
  dialog->SetHoverCode(hit::kFirstListRow + 1);
  PaintAndCheck(
      *dialog, "list",
      {
          {715, 500, kListPanel, 0, "panel"},
          {715, 469, Over(kListPanel, platform::WithAlpha(kAccent, 0x5A)), 2, "hovered row"},
          {715, 439, Over(kListPanel, 0x16FFFFFF), 2, "selected row"},
          {729, 500, Over(Palette::Background, 0x78000000), 3, "shadow on the right"},
      });

  // Twelve resolutions: eight rows, scrolled to the end, with the thumb low.
  dialog->SetHoverCode(hit::kNone);
  dialog->OpenList(slot::kResolution);  // list 186..364 x 210..458
  // The probes below hold for this scroll alone, so the test stops here if it differs. Twelve
  // choices less eight rows make 4. The row at y = 379 is then the sixth visible one, choice 4 + 5
  // = 9, and the thumb covers about 295 to 452, which leaves y = 250 free and takes in y = 400.
  ASSERT_EQ(dialog->listScroll(), 4);
  PaintAndCheck(*dialog, "list-scrolled",
                {
                    {358, 250, kListPanel, 0, "no thumb at the top"},
                    {358, 400, Over(kListPanel, 0x78FFFFFF), 3, "thumb at the bottom"},
                    {340, 379, Over(kListPanel, 0x16FFFFFF), 2, "1600 x 900 selected"},
                });
}

}  // namespace
}  // namespace miren
