/*
 * Drives a COptionDlg without a real window, feeding it client coordinates and calls and checking
 * what it reports back. Each dialog loads its options from temporary folders written by the
 * fixture, and its requests to the window, such as repaints, mouse capture, message boxes and end
 * results, land in a recording host. Hit testing comes first because presses, hover, wheel turns
 * and the move band all depend on which code a point gives. Later tests then follow whole gestures
 * through to model values and the saved option.ini. The coordinates are literal pixels, so a
 * change to the page layout has to be carried over here as well.
 */
#include "ui/options/option_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ui/options/option_dialog_fixture.h"
#include "ui/options/option_slots.h"

namespace miren {
namespace {

using miren::testing::kDialogOptionIni;
using miren::testing::ReadTestFile;

// The folders, host and display list are members of the test object, while each dialog is a local
// of the test body. The dialog is therefore destroyed first, which it needs, since it keeps using
// the display source and the host pointer.
class OptionDialogTest : public ::testing::Test, public miren::testing::OptionDialogFixture {
 protected:
  // The files must be written before OpenDialog, because the dialog reads them while it
  // initialises. A second call in the same test restores option.ini and perf.ini to their starting
  // text, but `withAccountFile` false does not remove an account file written earlier.
  std::unique_ptr<COptionDlg> Open(bool withAccountFile = true) {
    WriteGameFiles(withAccountFile);
    return OpenDialog();
  }
  // Press and release at one point with no move between them, so the hover code is not updated by
  // a move first. The handlers' return values are dropped; tests that care about default handling
  // call them directly.
  void Click(COptionDlg& dialog, int x, int y) {
    dialog.OnLeftButtonDown(x, y);
    dialog.OnLeftButtonUp(x, y);
  }
  // Reads the file from disk again on each call, so it shows what has really been saved and not
  // what the model holds.
  std::string OptionIni() const { return ReadTestFile(game.Native("option.ini")); }
};

TEST_F(OptionDialogTest, InitLoadsAndBuildsTheVideoPage) {
  auto dialog = Open();
  EXPECT_TRUE(host.results.empty());
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(dialog->page(), OptionPage::kVideo);
  EXPECT_FALSE(dialog->items().empty());
  // Choice values count from 0, so the tenth resolution is 9.
  EXPECT_EQ(dialog->model().Value(slot::kResolution), 9);  // 1600 x 900
}

// The warning has to come with exactly one end request, and its result has to be cancel. The
// dialog object itself lives on after that, as the recording host only notes the request.
TEST_F(OptionDialogTest, WithoutOptionIniTheDialogEndsAfterItsWarning) {
  OptionDialogFixture::WriteGameFiles(false);
  // Only option.ini is taken away; perf.ini stays, so the missing option.ini alone must be enough
  // to end the dialog.
  std::remove(game.Native("option.ini").c_str());
  auto dialog = OpenDialog();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "option.ini not found. Run the game once to create it.");
  EXPECT_EQ(host.boxes[0].caption, "Options");
  EXPECT_EQ(host.results, std::vector<DialogResult>{DialogResult::kCancel});
}

TEST_F(OptionDialogTest, HitCodesOfTheVideoPage) {
  auto dialog = Open();
  struct Case {
    int x, y, code;
  };
  // Rectangles include their left and top edges and exclude right and bottom: the close glyph
  // spans x 710 to 742, so 741 hits and 742 misses. Tabs are 142 wide and start every 150 pixels
  // from 24, so the fourth starts at 24 + 3 * 150 = 474 and gives 1003 + 3 = 1006.
  const Case cases[] = {
      {720, 20, hit::kClose},
      {741, 43, hit::kClose},
      {742, 20, -1},
      {492, 586, hit::kCancel},
      {603, 623, hit::kCancel},
      {604, 600, -1},
      {616, 600, hit::kSave},
      {735, 623, hit::kSave},
      {736, 600, -1},
      {24, 66, 1003},
      {165, 101, 1003},
      {166, 80, -1},  // gap between tabs
      {174, 80, 1004},
      {324, 80, 1005},
      {474, 80, 1006},
      {615, 101, 1006},
      {24, 102, -1},
      {186, 140, 0},
      {185, 150, -1},  // a choice is hit in its box only
      {200, 176, 1},
      {363, 241, 2},
      {300, 242, -1},
      {134, 306, 47},
      {267, 339, 47},
      {100, 320, -1},  // slider label
      {200, 360, 10},
      {560, 150, 3},
      {727, 313, 7},
      {560, 360, 8},
      {600, 400, 9},
      {24, 454, 12},
      {252, 489, 12},
      {253, 470, -1},  // a switch: its row
      {400, 500, 16},
      {726, 561, 20},
      {727, 561, -1},
      {380, 630, -1},
      {300, 30, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(dialog->HitTest(c.x, c.y), c.code);
  }
}

TEST_F(OptionDialogTest, EveryPageKeepsItsItemsInsideTheDialogAndApart) {
  auto dialog = Open();
  // A multiset keeps repeats, so the final count catches a slot placed on two pages as well as one
  // that is on none.
  std::multiset<int> slots;
  for (int page = 0; page < kOptionPageCount; ++page) {
    // Pages are built directly with the account flag set, without switching the dialog's own page.
    const OptionPageLayout layout = BuildOptionPage(static_cast<OptionPage>(page), true);
    for (size_t i = 0; i < layout.items.size(); ++i) {
      const OptionItem& a = layout.items[i];
      SCOPED_TRACE(::testing::Message() << "page " << page << " slot " << a.slot);
      slots.insert(a.slot);
      // The limits keep items clear of the fixed parts: 24 pixels from either side of the 760 wide
      // window, below the tabs, which end at 102, and above the buttons, which start at 586.
      EXPECT_GE(a.row.left, 24);
      EXPECT_LE(a.row.right, 736);
      EXPECT_GE(a.row.top, 112);
      EXPECT_LE(a.row.bottom, 580);
      EXPECT_TRUE(a.control.left >= a.row.left && a.control.right <= a.row.right &&
                  a.control.top >= a.row.top && a.control.bottom <= a.row.bottom);
      for (size_t j = i + 1; j < layout.items.size(); ++j) {
        const platform::Rect& b = layout.items[j].row;
        // Rows may share an edge, since a right or bottom edge is not part of its rectangle; hence
        // <= and not <. One separated axis is enough.
        const bool apart = a.row.right <= b.left || b.right <= a.row.left ||
                           a.row.bottom <= b.top || b.bottom <= a.row.top;
        EXPECT_TRUE(apart) << "overlaps slot " << layout.items[j].slot;
      }
    }
  }
  // Every option is on exactly one page.
  for (int s = 0; s < kOptionSlotCount; ++s) EXPECT_EQ(slots.count(s), 1u) << "slot " << s;
}

TEST(OptionListGeometryTest, OpensBelowUnlessItWouldPassTheBottomMargin) {
  struct Case {
    platform::Rect box;
    int rows;
    platform::Rect list;
  };
  // A list is 30 pixels a row plus 4 of padding at both ends, and stands 4 away from its box. Four
  // rows make 128, so a box ending at 500 gives 504 to 632, the lowest end allowed. A box ending
  // at 501 would reach 633, so its list goes above: it ends at 471 - 4 = 467 and starts at 467 -
  // 128 = 339.
  const Case cases[] = {
      {{186, 176, 364, 206}, 8, {186, 210, 364, 458}},  // Resolution, 12 choices
      {{550, 386, 728, 416}, 4, {550, 420, 728, 548}},  // Players shown
      {{186, 470, 364, 500}, 4, {186, 504, 364, 632}},  // ends on the margin: still below
      {{186, 471, 364, 501}, 4, {186, 339, 364, 467}},  // one pixel lower: above
      {{186, 540, 364, 570}, 2, {186, 468, 364, 536}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "box top " << c.box.top << ", " << c.rows << " rows");
    EXPECT_EQ(ListRectFor(c.box, c.rows), c.list);
  }
}

TEST_F(OptionDialogTest, OpeningAListScrollsTheCurrentChoiceToTheFifthRow) {
  auto dialog = Open();
  struct Case {
    int value, scroll;
  };
  // The scroll is the value less 4, held between 0 and 12 - 8 = 4. Value 7 gives 3, value 3 would
  // give -1 and stays at 0, and value 11 would give 7 and stops at 4.
  const Case cases[] = {{7, 3}, {0, 0}, {3, 0}, {6, 2}, {8, 4}, {9, 4}, {11, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    dialog->model().SetOptionValue(slot::kResolution, c.value);
    dialog->OpenList(slot::kResolution);
    // The display reports fourteen modes, but two of them repeat a size at 144 Hz, and a repeated
    // size must not add a choice.
    EXPECT_EQ(dialog->ListChoiceCount(), 12);
    EXPECT_EQ(dialog->ListRows(), 8);
    EXPECT_EQ(dialog->listScroll(), c.scroll);
    EXPECT_EQ(dialog->ListRect(), (platform::Rect{186, 210, 364, 458}));
  }
  dialog->model().SetOptionValue(slot::kResolution, 7);
  dialog->OpenList(slot::kResolution);
  // Rows start at 214, below the padding, so y 334 is visible row (334 - 214) / 30 = 4; with the
  // scroll of 3 that is choice 7.
  EXPECT_EQ(dialog->HitTest(200, 214 + 4 * 30), hit::kFirstListRow + 7);  // fifth row

  // A list of four never scrolls.
  dialog->model().SetOptionValue(slot::kShadow, 4);
  dialog->OpenList(slot::kShadow);
  EXPECT_EQ(dialog->ListRows(), 5);
  EXPECT_EQ(dialog->listScroll(), 0);
}

TEST_F(OptionDialogTest, AnOpenListTakesEveryHitAndTheWheelScrollsItByOneRow) {
  auto dialog = Open();
  dialog->OpenList(slot::kResolution);  // value 9: scrolled as far as it goes
  ASSERT_EQ(dialog->listScroll(), 4);
  struct Case {
    int x, y, code;
  };
  // With a scroll of 4, y 453 falls in visible row 7 and gives choice 4 + 7 = 11. At y 454 the
  // same sum would give 12, past the last choice, so the padding has to be ruled out. The close
  // glyph and Save must not answer either while the list is open.
  const Case cases[] = {
      {200, 214, 2004}, {200, 210, 2004},  // the top padding belongs to the first row
      {363, 453, 2011},                    // the last visible row is the last choice
      {200, 454, -1},   {200, 458, -1},    // the bottom padding picks no hidden row
      {185, 300, -1},   {720, 20, -1},    {200, 150, -1},  // nothing else while open
      {616, 600, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(dialog->HitTest(c.x, c.y), c.code);
  }

  // One row a notch; up stops at the first row, down at the last full page.
  dialog->OnMouseWheel(120, 200, 214);
  EXPECT_EQ(dialog->listScroll(), 3);
  // The pointer has not moved, but another choice now lies under it, so the wheel has to refresh
  // the hover code too. Otherwise the highlight would stay on choice 4.
  EXPECT_EQ(dialog->hoverCode(), 2003);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(dialog->OnMouseWheel(120, 200, 214));
  EXPECT_EQ(dialog->listScroll(), 0);
  EXPECT_EQ(dialog->hoverCode(), 2000);
  for (int i = 0; i < 6; ++i) dialog->OnMouseWheel(-120, 200, 244);
  EXPECT_EQ(dialog->listScroll(), 4);
  // y 244 is the second visible row, so the code is 2000 + 4 + 1.
  EXPECT_EQ(dialog->hoverCode(), 2005);
  EXPECT_EQ(dialog->model().Value(slot::kResolution), 9);  // the wheel chooses nothing
}

TEST_F(OptionDialogTest, ChoosingARowSetsTheValueAndAClickElsewhereOnlyCloses) {
  auto dialog = Open();
  Click(*dialog, 200, 150);  // Mode box
  ASSERT_EQ(dialog->openList(), slot::kMode);
  // The Mode list starts at 174; 4 skips the padding, 30 the first row, and 10 lands inside the
  // second.
  Click(*dialog, 200, 174 + 4 + 30 * 1 + 10);  // second row: Borderless
  EXPECT_EQ(dialog->openList(), -1);
  EXPECT_EQ(dialog->model().Value(slot::kMode), 1);

  // Borderless dims Resolution and Refresh rate; they cannot be opened.
  EXPECT_FALSE(dialog->IsEnabled(slot::kResolution));
  EXPECT_FALSE(dialog->IsEnabled(slot::kRefreshRate));
  EXPECT_EQ(dialog->ChoiceValueText(slot::kResolution), "Screen size");
  EXPECT_EQ(dialog->ChoiceValueText(slot::kRefreshRate), "Desktop rate");
  // This point opened no list because a dimmed item gives no hit, so the press never reaches the
  // box.
  Click(*dialog, 200, 190);
  EXPECT_EQ(dialog->openList(), -1);

  // Window mode gives the resolution back, not the rate.
  dialog->model().SetOptionValue(slot::kMode, 0);
  EXPECT_EQ(dialog->ChoiceValueText(slot::kResolution), "1600 x 900");
  EXPECT_EQ(dialog->ChoiceValueText(slot::kRefreshRate), "Desktop rate");

  Click(*dialog, 600, 150);  // Basic set
  ASSERT_EQ(dialog->openList(), slot::kBasicSet);
  Click(*dialog, 100, 600);  // outside the list: closes it, presses nothing
  EXPECT_EQ(dialog->openList(), -1);
  EXPECT_EQ(dialog->pressedCode(), -1);
  EXPECT_EQ(dialog->model().Value(slot::kBasicSet), 0);
  EXPECT_TRUE(host.results.empty());
}

TEST_F(OptionDialogTest, ASwitchTogglesOnlyWhenReleasedWhereItWasPressed) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> path;  // down at the first point, up at the last
    bool toggles;
  };
  // What counts is the item under the release compared with the item pressed; leaving in between
  // does not cancel the press. The release at (240, 470) is still in the row of slot 12, which
  // runs from x 24 to 252.
  const Case cases[] = {
      {"click", {{30, 460}, {30, 460}}, true},
      {"off the switch", {{30, 460}, {300, 300}}, false},
      {"onto another switch", {{30, 460}, {400, 500}}, false},
      {"off and back", {{30, 460}, {300, 300}, {240, 470}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening afresh for each case rewrites the files, so a toggle made in one case cannot change
    // the next one's starting value.
    auto dialog = Open();
    const int before = dialog->model().Value(12);
    dialog->OnLeftButtonDown(c.path.front().first, c.path.front().second);
    EXPECT_TRUE(host.captured);
    EXPECT_EQ(dialog->pressedCode(), 12);
    for (const auto& [x, y] : c.path) dialog->OnMouseMove(x, y);
    dialog->OnLeftButtonUp(c.path.back().first, c.path.back().second);
    EXPECT_FALSE(host.captured);
    EXPECT_EQ(dialog->pressedCode(), -1);
    EXPECT_EQ(dialog->model().Value(12), c.toggles ? 1 - before : before);
    // The switch under the release in the third case must not change either.
    EXPECT_EQ(dialog->model().Value(16), 0);
  }
}

TEST_F(OptionDialogTest, DraggingASliderFollowsThePointer) {
  auto dialog = Open();
  EXPECT_EQ(dialog->model().Value(slot::kMaxFps), 15);
  EXPECT_EQ(dialog->SliderValueText(slot::kMaxFps), "144 FPS");  // as stored
  dialog->OnLeftButtonDown(201, 320);                            // Max FPS track (134 to 268)
  EXPECT_TRUE(host.captured);
  EXPECT_EQ(dialog->draggedSlider(), slot::kMaxFps);
  struct Case {
    int x, value;
    const char* text;
  };
  // The position is the pointer's share of the 134 pixel track: x 263 gives 129 / 134, or 96, and
  // x 264 gives 130 / 134, or 97, where the text turns to Unlimited. Points beyond either end are
  // held at 0 and 100.
  const Case cases[] = {
      {201, 50, "340 FPS"}, {134, 0, "60 FPS"},     {20, 0, "60 FPS"},
      {263, 96, "590 FPS"}, {264, 97, "Unlimited"}, {700, 100, "Unlimited"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    dialog->OnMouseMove(c.x, 600);  // the height does not matter while dragging
    EXPECT_EQ(dialog->model().Value(slot::kMaxFps), c.value);
    EXPECT_EQ(dialog->SliderValueText(slot::kMaxFps), c.text);
  }
  dialog->OnLeftButtonUp(700, 600);
  EXPECT_FALSE(host.captured);
  EXPECT_EQ(dialog->draggedSlider(), -1);
  // Were the drag still active, this point would pull the value down to about 11.
  dialog->OnMouseMove(150, 320);
  EXPECT_EQ(dialog->model().Value(slot::kMaxFps), 100);  // released: no more dragging
}

TEST_F(OptionDialogTest, TheWheelMovesMaxFpsByTwoAndVolumesByFive) {
  auto dialog = Open();
  EXPECT_TRUE(dialog->OnMouseWheel(-120, 200, 320));
  EXPECT_EQ(dialog->model().Value(slot::kMaxFps), 13);
  EXPECT_TRUE(dialog->OnMouseWheel(120, 200, 320));
  EXPECT_TRUE(dialog->OnMouseWheel(120, 200, 320));
  EXPECT_EQ(dialog->model().Value(slot::kMaxFps), 17);
  // A wheel turn over a closed choice box is left to the window's default handling and must not
  // change the choice.
  EXPECT_FALSE(dialog->OnMouseWheel(120, 200, 150));  // not a slider
  EXPECT_EQ(dialog->model().Value(slot::kMode), 2);

  dialog->SelectPage(OptionPage::kAudio);
  const int sfx = 300, sfxY = 160;  // sound effects track (232 to 520)
  ASSERT_EQ(dialog->HitTest(sfx, sfxY), 43);
  dialog->OnMouseWheel(120, sfx, sfxY);
  EXPECT_EQ(dialog->model().Value(43), 100);  // already at the top
  dialog->OnMouseWheel(-120, sfx, sfxY);
  dialog->OnMouseWheel(0, sfx, sfxY);  // a zero delta counts as a turn down
  EXPECT_EQ(dialog->model().Value(43), 90);
  // From 90, eighteen notches of 5 reach the bottom; the other twelve check that the value stops
  // at 0.
  for (int i = 0; i < 30; ++i) dialog->OnMouseWheel(-120, sfx, sfxY);
  EXPECT_EQ(dialog->model().Value(43), 0);
  EXPECT_EQ(dialog->SliderValueText(43), "0%");
}

TEST_F(OptionDialogTest, EscapeAndEnterWithAnOpenList) {
  auto dialog = Open();
  Click(*dialog, 600, 400);  // Players shown
  ASSERT_EQ(dialog->openList(), slot::kPlayersShown);
  dialog->OnOK();  // Enter with a list open: nothing at all
  EXPECT_EQ(dialog->openList(), slot::kPlayersShown);
  EXPECT_TRUE(host.results.empty());
  EXPECT_EQ(OptionIni(), kDialogOptionIni);

  dialog->OnCancel();  // the first Escape closes the list
  EXPECT_EQ(dialog->openList(), -1);
  EXPECT_TRUE(host.results.empty());
  dialog->OnCancel();  // the second cancels the dialog
  EXPECT_EQ(host.results, std::vector<DialogResult>{DialogResult::kCancel});
  EXPECT_EQ(OptionIni(), kDialogOptionIni);
}

TEST_F(OptionDialogTest, AnUnwritableOptionIniKeepsTheDialogOpenWithItsChanges) {
  auto dialog = Open();
  Click(*dialog, 30, 500);  // Refraction on
  std::filesystem::remove(game.Native("option.ini"));
  // A directory of the same name makes the write fail without relying on file permissions. It can
  // only be put there after the dialog has loaded, since loading needs the real file.
  std::filesystem::create_directory(game.Native("option.ini"));
  Click(*dialog, 670, 600);  // Save
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Cannot write option.ini.");
  EXPECT_TRUE(host.results.empty());
  EXPECT_EQ(dialog->model().Value(15), 1);
  // perf.ini must keep its starting text when option.ini cannot be written, so a failed save does
  // not leave one file changed and the other not.
  EXPECT_EQ(ReadTestFile(game.Native("perf.ini")), miren::testing::kDialogPerfIni);
}

TEST_F(OptionDialogTest, TheButtonsAndTheCloseGlyphEndTheDialog) {
  struct Case {
    int x, y;
    DialogResult result;
    bool saves;
  };
  const Case cases[] = {
      {720, 20, DialogResult::kCancel, false},
      {540, 600, DialogResult::kCancel, false},
      {670, 600, DialogResult::kOk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    auto dialog = Open();
    // The host is shared by all cases, so results of the previous dialog have to go before the
    // exact comparison below.
    host.results.clear();
    Click(*dialog, 30, 500);  // Refraction on
    ASSERT_EQ(dialog->model().Value(15), 1);
    Click(*dialog, c.x, c.y);
    EXPECT_EQ(host.results, std::vector<DialogResult>{c.result});
    // The search text has the space after the equals sign because that is how the file is written.
    // Opening the dialog put the 0 back, so a 1 can only come from this case's save.
    EXPECT_EQ(OptionIni().find("bRefract= 1") != std::string::npos, c.saves);
  }
  // Pressed on Save, released on Cancel: neither.
  auto dialog = Open();
  host.results.clear();
  dialog->OnLeftButtonDown(670, 600);
  dialog->OnLeftButtonUp(540, 600);
  EXPECT_TRUE(host.results.empty());
}

TEST_F(OptionDialogTest, TabsSwitchPagesAndTheTopBandMovesTheWindow) {
  auto dialog = Open();
  dialog->OnMouseMove(200, 80);
  Click(*dialog, 200, 80);
  EXPECT_EQ(dialog->page(), OptionPage::kAudio);
  // The move before the click had set the hover code to that tab, so this shows the page change
  // clearing it.
  EXPECT_EQ(dialog->hoverCode(), -1);
  EXPECT_EQ(dialog->HitTest(300, 160), 43);

  struct Case {
    int x, y;
    bool moves;
  };
  const Case cases[] = {
      {300, 30, true},  {0, 0, true},     {10, 55, true}, {300, 56, false},  // below the band
      {720, 20, false},                                                      // close glyph
      {700, 55, true},  {100, 66, false},                                    // a tab
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(dialog->IsMoveArea(c.x, c.y), c.moves);
  }
  EXPECT_FALSE(dialog->OnLeftButtonDown(300, 200));  // nothing there: default handling
  EXPECT_FALSE(dialog->OnLeftButtonUp(300, 200));
  dialog->OnLeftButtonDown(300, 160);  // Sound effects slider, dragged up into the band
  dialog->OnMouseMove(300, 30);
  // The point lies in the band and hits nothing, but a drag in progress must not turn into a
  // window move; it counts as band again once the button is up.
  EXPECT_FALSE(dialog->IsMoveArea(300, 30));
  dialog->OnLeftButtonUp(300, 30);
  EXPECT_TRUE(dialog->IsMoveArea(300, 30));

  dialog->SelectPage(OptionPage::kVideo);
  dialog->OpenList(slot::kMode);
  dialog->SelectPage(OptionPage::kInterface);  // a page change closes the list
  EXPECT_EQ(dialog->openList(), -1);
  dialog->OpenList(slot::kUiSize);
  EXPECT_FALSE(dialog->IsMoveArea(300, 30));  // with a list open a press only closes it
  // The press returns true although no list row is under it, because closing the list uses it up.
  // The list closes on the press, without waiting for the release.
  EXPECT_TRUE(dialog->OnLeftButtonDown(300, 30));
  EXPECT_EQ(dialog->openList(), -1);
}

TEST_F(OptionDialogTest, HoverCursorAndMouseLeave) {
  auto dialog = Open();
  EXPECT_TRUE(dialog->WantsHandCursor(200, 150));
  EXPECT_TRUE(dialog->WantsHandCursor(500, 80));
  EXPECT_FALSE(dialog->WantsHandCursor(100, 150));
  dialog->OnMouseMove(200, 150);
  EXPECT_EQ(host.leaveRequests, 1);
  EXPECT_EQ(dialog->hoverCode(), 0);
  const int paints = host.invalidations;
  dialog->OnMouseMove(210, 152);  // same item: no repaint
  EXPECT_EQ(host.invalidations, paints);
  // Leaving is reported once per request, so the dialog asks on the first move and not again until
  // the leave has come.
  EXPECT_EQ(host.leaveRequests, 1);
  dialog->OnMouseLeave();
  EXPECT_EQ(dialog->hoverCode(), -1);
  EXPECT_GT(host.invalidations, paints);
  dialog->OnMouseMove(210, 152);  // back in: a new leave notice is asked for
  EXPECT_EQ(host.leaveRequests, 2);
}

TEST_F(OptionDialogTest, AccountItemsNeedAnAccountFile) {
  struct Case {
    bool accountFile;
    const char* gamePlayNote;
    const char* interfaceNote;
  };
  const Case cases[] = {
      {true, "Saved for every account that has played on this PC.",
       "Name display, HP mini-gauge and help info are saved for every account on this PC."},
      {false, "Log in to the game once, then these can be set here.",
       "Log in to the game once to set name display, HP mini-gauge and help info."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accountFile);
    // Each case gets its own folders. With the shared ones, the account file from the first case
    // would still be there in the second, as WriteGameFiles does not delete it.
    miren::testing::OptionDialogFixture folders;
    folders.WriteGameFiles(c.accountFile);
    auto dialog = folders.OpenDialog();
    dialog->SelectPage(OptionPage::kGamePlay);
    // Expects the note to be the last label of the page, so a label added after it would break
    // this check.
    EXPECT_EQ(dialog->labels().back().text, c.gamePlayNote);
    for (const OptionItem& item : dialog->items()) {
      EXPECT_EQ(dialog->IsEnabled(item.slot), c.accountFile) << item.slot;
      // Ten pixels in from the row's corner is enough for a hit on this page, and a disabled item
      // must give none, which also keeps the click below from toggling it.
      EXPECT_EQ(dialog->HitTest(item.row.left + 10, item.row.top + 10),
                c.accountFile ? item.slot : -1);
    }
    Click(*dialog, 30, 150);  // Refuse duels
    EXPECT_EQ(dialog->model().Value(31), c.accountFile ? 1 : 0);

    dialog->SelectPage(OptionPage::kInterface);
    EXPECT_EQ(dialog->labels().back().text, c.interfaceNote);
    // This page mixes both kinds: these three depend on an account file, while the slots in the
    // next loop stay enabled without one.
    for (int s : {40, 41, 42}) EXPECT_EQ(dialog->IsEnabled(s), c.accountFile) << s;
    for (int s : {21, 22, 23, 24, 25, 26, 11}) EXPECT_TRUE(dialog->IsEnabled(s)) << s;
  }
}

}  // namespace
}  // namespace miren
