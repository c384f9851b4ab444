// Every fixed text of the update bar and the server card measured with the
// real text measure against the box it is drawn in, so no text a player can
// meet is cut. Lines are broken at spaces as the canvas wraps them; a
// no-break space holds two words together.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "ui/render/status_texts.h"
#include "ui/render/toolkit.h"
#include "ui/render/update_bar_text.h"
#include "ui/render/window_panels.h"

namespace miren {
namespace {

// The status box of the update bar: two lines of this width.
constexpr float kStatusWidth = 148;
constexpr int kStatusLines = 2;

class StatusFitTest : public ::testing::Test {
 protected:
  float Width(std::string_view text, float size, FontStyle style) {
    return canvas_->MeasureTextWidth(text, platform::Font{std::string(kTextFamily), size, style});
  }

  // Lines the text takes at `width`, words wrapped as the canvas wraps them;
  // a word wider than the line counts as a line too many (it would be cut).
  int WrappedLines(const std::string& text, float width, float size) {
    std::vector<std::string> words;
    size_t begin = 0;
    while (begin <= text.size()) {
      const size_t end = std::min(text.find(' ', begin), text.size());
      if (end > begin) words.push_back(text.substr(begin, end - begin));
      begin = end + 1;
    }
    int lines = 0;
    std::string line;
    for (const std::string& word : words) {
      if (Width(word, size, FontStyle::kRegular) > width) return 99;
      const std::string longer = line.empty() ? word : line + " " + word;
      if (!line.empty() && Width(longer, size, FontStyle::kRegular) > width) {
        ++lines;
        line = word;
      } else {
        line = longer;
      }
    }
    return lines + (line.empty() ? 0 : 1);
  }

  void ExpectFitsTheStatusBox(const std::string& text) {
    SCOPED_TRACE(text);
    EXPECT_LE(WrappedLines(text, kStatusWidth, 14), kStatusLines);
  }

  platform::Bitmap bitmap_{8, 8, platform::PixelFormat::kArgb};
  std::unique_ptr<platform::Canvas> canvas_ = platform::CreateBitmapCanvas(&bitmap_);
};

TEST_F(StatusFitTest, EveryFailureKindHasOneShortFormThatFits) {
  for (int k = 0; k < static_cast<int>(FailureKind::kCount); ++k) {
    const auto kind = static_cast<FailureKind>(k);
    SCOPED_TRACE(k);
    int rows = 0;
    for (const StatusShortForm& row : kStatusShortForms) rows += row.kind == kind ? 1 : 0;
    EXPECT_EQ(rows, 1);
    if (kind != FailureKind::kNone) {
      EXPECT_FALSE(ShortStatusText(kind).empty());
      ExpectFitsTheStatusBox(std::string(ShortStatusText(kind)));
    }
  }
}

TEST_F(StatusFitTest, EveryStatusOfEveryPhaseFits) {
  std::vector<std::string> texts;
  for (int phase = 0; phase <= 6; ++phase) {
    for (bool game : {true, false}) {
      for (bool maintenance : {false, true}) {
        UpdateBarFacts f;
        f.phase = static_cast<PatchPhase>(phase);
        f.gamePresent = game;
        f.maintenance = maintenance;
        f.serverVersionText = "3.0.953";  // the longest a patch number under 1000 gives
        f.fileIndex = 49402;
        f.fileTotal = 49402;
        if (!IsDownloading(f)) texts.push_back(StatusLineFor(f).text);
      }
    }
  }
  // The completion texts at their longest.
  texts.push_back("Updated to v3.0.953. 9999 removed.");
  texts.push_back("Done: 99999 files updated.");
  texts.push_back("Done: 99999 updated, 9999 removed.");
  texts.push_back("All game files are OK. 9999 removed.");
  for (const std::string& text : texts) ExpectFitsTheStatusBox(text);
}

TEST_F(StatusFitTest, TheCheckingCountsStayTogether) {
  // "Checking files" on one line, both numbers whole on the next.
  EXPECT_EQ(WrappedLines(FormatCheckingText(181, 1810), kStatusWidth, 14), 2);
  EXPECT_EQ(WrappedLines(FormatCheckingText(49402, 49402), kStatusWidth, 14), 2);
}

TEST_F(StatusFitTest, TimeLeftFitsItsBoxAndKeepsClearOfTheHeading) {
  // The heading "GAME CLIENT" starts at x 562; the time left ends at 718.
  const float headingEnd = 562 + Width("GAME CLIENT", 12, FontStyle::kBold);
  const float room = 718 - headingEnd - 6;
  for (double seconds : {59.0, 3599.0, 35999.0, 172799.0, 8639999.0, 86399999.0}) {
    const std::string text = FormatTimeLeft(0, static_cast<std::uint64_t>(seconds * 1000), 1000);
    SCOPED_TRACE(text);
    const float width = Width(text, 12, FontStyle::kRegular);
    EXPECT_LE(width, 70) << "room " << room;
    EXPECT_LE(width, room);
  }
}

TEST_F(StatusFitTest, TheDiscordPanelsFailureFitsItsLine) {
  EXPECT_LE(Width(kDiscordFailedText, 13, FontStyle::kRegular), 228);
  EXPECT_LE(Width("Members could not be loaded.", 13, FontStyle::kRegular), 328);
}

TEST_F(StatusFitTest, TenLetterServerNamesFitTheServerCard) {
  constexpr float kNameWidth = 280 - 176;  // the status row less the pill's side
  for (const char* name : {"Miren", "Valkyrheim", "Stormwatch", "Miren Saga", "MIRENWORLD"}) {
    SCOPED_TRACE(name);
    const float size = ServerNameSize(*canvas_, name, kNameWidth);
    EXPECT_GE(size, kServerNameMinSize);
    EXPECT_LE(Width(name, size, FontStyle::kBold), kNameWidth);
  }
  EXPECT_EQ(ServerNameSize(*canvas_, "Miren", kNameWidth), kServerNameSize);
  EXPECT_EQ(ServerNameSize(*canvas_, "A name far too long for the card", kNameWidth),
            kServerNameMinSize);
}

}  // namespace
}  // namespace miren
