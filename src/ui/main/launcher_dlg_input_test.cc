// The main window dialog's pointer input: press, drag and release, hover
// and the cursor, the drag strip, the Discord panel and the banner.
#include <gtest/gtest.h>

#include "ui/main/launcher_dlg.h"
#include "ui/main/launcher_dlg_fixture.h"
#include "ui/render/hit_items.h"

namespace miren {
namespace {

using platform::MouseButton;
using platform::Point;

TEST_F(LauncherDlgTest, PressDragAndRelease) {
  Settings(kNoPatchSettings);
  GamePresent();
  Open();
  // Dragged off and released elsewhere: nothing.
  dialog_->OnButtonDown(MouseButton::kLeft, kMainButton);
  EXPECT_TRUE(window_->captured);
  EXPECT_EQ(state().pressed, FindHitItem(state(), HitKind::kMainButton));
  dialog_->OnMouseMove({600, 300});
  dialog_->OnButtonUp(MouseButton::kLeft, {600, 300});
  EXPECT_FALSE(window_->captured);
  EXPECT_EQ(state().pressed, -1);
  EXPECT_TRUE(services_.processes.empty());
  // Pressed on one item, released on another: nothing either.
  dialog_->OnButtonDown(MouseButton::kLeft, kMainButton);
  dialog_->OnButtonUp(MouseButton::kLeft, {1022, 34});
  EXPECT_FALSE(window_->minimized);
  EXPECT_TRUE(services_.processes.empty());
  // Dragged back onto it before the release: a click.
  dialog_->OnButtonDown(MouseButton::kLeft, kMainButton);
  dialog_->OnMouseMove({600, 300});
  dialog_->OnMouseLeave();
  EXPECT_EQ(state().hovered, -1);
  EXPECT_NE(state().pressed, -1);  // kept until the button goes up
  dialog_->OnMouseMove({900, 600});
  dialog_->OnButtonUp(MouseButton::kLeft, {900, 600});
  EXPECT_EQ(services_.processes.size(), 1u);
}

TEST_F(LauncherDlgTest, HoverCursorAndLeave) {
  Settings(kNoPatchSettings);
  GamePresent();
  Open();
  dialog_->OnMouseMove({1022, 34});
  EXPECT_EQ(window_->leaveRequests, 1);
  EXPECT_EQ(state().hovered, FindHitItem(state(), HitKind::kMinimize));
  EXPECT_EQ(dialog_->CursorAt({1022, 34}), platform::CursorShape::kHand);
  window_->invalidated.clear();
  dialog_->OnMouseMove({1023, 35});  // same item: no repaint
  EXPECT_TRUE(window_->invalidated.empty());
  EXPECT_EQ(window_->leaveRequests, 1);
  dialog_->OnMouseMove({600, 300});
  EXPECT_EQ(state().hovered, -1);
  EXPECT_EQ(dialog_->CursorAt({600, 300}), platform::CursorShape::kArrow);
  EXPECT_FALSE(window_->invalidated.empty());
  dialog_->OnMouseMove({1022, 34});
  dialog_->OnMouseLeave();
  EXPECT_EQ(state().hovered, -1);
  EXPECT_FALSE(state().trackingLeave);
  dialog_->OnMouseMove({1022, 34});
  EXPECT_EQ(window_->leaveRequests, 2);
  // With no links configured the tabs are inert.
  EXPECT_EQ(dialog_->CursorAt({40, 230}), platform::CursorShape::kArrow);
  Click({40, 230});
  EXPECT_TRUE(services_.links.empty());
  Click({1022, 34});
  EXPECT_TRUE(window_->minimized);
}

TEST_F(LauncherDlgTest, TheDragStripIsWhereAPressHitsNothing) {
  Settings(kNoPatchSettings + std::string("[Links]\r\nNews=https://miren.example/news\r\n"));
  Open();
  struct Case {
    Point point;
    bool drag;
  };
  const Case cases[] = {
      {{500, 30}, true},   {{500, 69}, true},   {{500, 70}, false}, {{40, 600}, true},
      {{83, 400}, true},   {{84, 400}, false},  {{40, 150}, true},  // Home is disabled
      {{40, 230}, false},                                           // News has a link
      {{1022, 34}, false}, {{600, 300}, false}, {{0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y);
    EXPECT_EQ(dialog_->IsDragArea(c.point), c.drag);
  }
  state().discordPanelOpen = true;
  EXPECT_FALSE(dialog_->IsDragArea({500, 30}));
}

TEST_F(LauncherDlgTest, TheDiscordPanelTakesEveryClickWhileOpen) {
  Settings(kNoPatchSettings +
           std::string("[Discord]\r\nServerId=42\r\nInvite=https://discord.example/inv\r\n"
                       "[Links]\r\nNews=https://miren.example/news\r\n"));
  GamePresent();
  Open();
  EXPECT_EQ(services_.discordFetches, 1);
  dialog_->OnMessage({kMsgDiscordWidget, 0, std::make_unique<DiscordWidget>()});
  Click({900, 526});  // the Discord card with a server id opens the panel
  EXPECT_TRUE(state().discordPanelOpen);
  EXPECT_EQ(services_.discordFetches, 2);
  EXPECT_TRUE(services_.links.empty());
  Click({900, 300});  // the panel's body swallows the click
  EXPECT_TRUE(state().discordPanelOpen);
  Click({900, 530});  // join
  EXPECT_EQ(services_.links, (std::vector<std::string>{"https://discord.example/inv"}));
  dialog_->OnKey(platform::Key::kEscape);  // Escape only closes the panel
  EXPECT_FALSE(state().discordPanelOpen);
  EXPECT_FALSE(window_->ended);
  Click({900, 526});
  // A press anywhere else closes it at once; neither the tab nor the main
  // button under it reacts.
  for (Point elsewhere : {Point{40, 230}, kMainButton}) {
    dialog_->OnButtonDown(MouseButton::kLeft, elsewhere);
    EXPECT_FALSE(state().discordPanelOpen);
    EXPECT_EQ(state().pressed, -1);
    dialog_->OnButtonUp(MouseButton::kLeft, elsewhere);
    Click({900, 526});
  }
  EXPECT_EQ(services_.links.size(), 1u);
  EXPECT_TRUE(services_.processes.empty());
  Click({900, 526});
  Click({1056, 110});  // close button
  EXPECT_FALSE(state().discordPanelOpen);
}

TEST_F(LauncherDlgTest, AClickOnThePanelRetriesAFailedDiscordFetch) {
  Settings(kNoPatchSettings + std::string("[Discord]\r\nServerId=42\r\n"));
  Open();
  Click({900, 526});
  ASSERT_TRUE(state().discordPanelOpen);
  EXPECT_EQ(services_.discordFetches, 1);  // the first is still on its way
  dialog_->OnMessage({kMsgDiscordWidget, 0, std::make_unique<DiscordWidget>()});
  EXPECT_TRUE(state().discord.lastFetchFailed);
  Click({900, 300});
  EXPECT_EQ(services_.discordFetches, 2);
  EXPECT_TRUE(state().discord.fetchRunning);
  Click({900, 300});  // one fetch at a time
  EXPECT_EQ(services_.discordFetches, 2);
  auto good = std::make_unique<DiscordWidget>();
  good->presenceCount = 5;
  dialog_->OnMessage({kMsgDiscordWidget, 0, std::move(good)});
  EXPECT_FALSE(state().discord.lastFetchFailed);
  Click({900, 300});
  EXPECT_EQ(services_.discordFetches, 2);
  EXPECT_TRUE(state().discordPanelOpen);
}

TEST_F(LauncherDlgTest, TheDiscordCardWithoutAServerIdOpensTheInvite) {
  Settings(kNoPatchSettings + std::string("[Discord]\r\nInvite=https://discord.example/inv\r\n"));
  Open();
  Click({900, 526});
  EXPECT_FALSE(state().discordPanelOpen);
  EXPECT_EQ(services_.links, (std::vector<std::string>{"https://discord.example/inv"}));
}

TEST_F(LauncherDlgTest, TheGalleryTimerWaitsWhileTheBannerIsHovered) {
  Settings(kNoPatchSettings);
  Open();
  state().theme.gallery.resize(3);
  dialog_->RebuildHitItems();
  dialog_->OnTimer(kTimerGallery);
  EXPECT_EQ(state().slideIndex, 1u);
  dialog_->OnMouseMove({300, 400});  // the banner
  dialog_->OnTimer(kTimerGallery);
  EXPECT_EQ(state().slideIndex, 1u);
  Click({130, 420});  // left arrow
  EXPECT_EQ(state().slideIndex, 0u);
  Click({130, 420});
  EXPECT_EQ(state().slideIndex, 2u);
  Click({476, 505});  // first dot
  EXPECT_EQ(state().slideIndex, 0u);
}

TEST_F(LauncherDlgTest, TheBannerOpensTheSlideOrElseTheEventLink) {
  Settings(kNoPatchSettings + std::string("[Event]\r\nLink=https://miren.example/event\r\n"));
  Open();
  Click({300, 400});
  EXPECT_EQ(services_.links, (std::vector<std::string>{"https://miren.example/event"}));
  // One slide: no arrows or dots, and the banner opens that slide's link.
  state().theme.gallery.resize(1);
  state().theme.gallery[0].link = "https://miren.example/slide";
  dialog_->RebuildHitItems();
  Click({130, 420});  // where the left arrow would be
  EXPECT_EQ(state().slideIndex, 0u);
  EXPECT_EQ(services_.links.back(), "https://miren.example/slide");
  dialog_->OnTimer(kTimerGallery);
  EXPECT_EQ(state().slideIndex, 0u);
}

}  // namespace
}  // namespace miren
