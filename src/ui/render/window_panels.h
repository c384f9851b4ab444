// The panels of the main window, each drawn from the window state. Painting
// reads the state and the tick count and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "ui/render/toolkit.h"
#include "ui/render/update_bar_text.h"
#include "ui/render/window_state.h"

namespace miren {

// What every panel is drawn from.
struct PaintContext {
  const LauncherWindowState& state;
  std::uint64_t tick;  // 64-bit millisecond tick count

  platform::Argb accent() const { return state.theme.accentColor; }
  // The hovered or pressed item, null for none.
  const HitItem* hovered() const;
  const HitItem* pressed() const;
  bool IsHovered(const HitItem& item) const { return hovered() == &item; }
  bool IsPressed(const HitItem& item) const { return pressed() == &item; }
  // The first item of the kind, null when the list has none.
  const HitItem* Find(HitKind kind) const;
  bool IsActive(const HitItem& item) const;
};

// One line of panel text, vertically centred in its box.
inline void PanelText(platform::Canvas& canvas, std::string_view text, const platform::RectF& box,
                      float size, platform::FontStyle style, platform::Argb color,
                      platform::TextAlign horizontal = platform::TextAlign::kNear) {
  DrawTextBox(canvas, text, box, size, style, color, horizontal, platform::TextAlign::kCenter);
}

// Each panel is drawn inside its rectangle `panel` of the window layout.

// Sidebar tabs, the separator and the three window buttons.
void DrawSidebarTabs(platform::Canvas& canvas, const PaintContext& context,
                     const platform::Rect& panel);
void DrawWindowButtons(platform::Canvas& canvas, const PaintContext& context,
                       const platform::Rect& panel);
void DrawNewsRows(platform::Canvas& canvas, const PaintContext& context,
                  const platform::Rect& panel);
void DrawBanner(platform::Canvas& canvas, const PaintContext& context, const platform::Rect& panel);

void DrawServerCard(platform::Canvas& canvas, const PaintContext& context,
                    const platform::Rect& panel);

// The Discord panel's line after a failed fetch.
inline constexpr std::string_view kDiscordFailedText = "Could not load - click to retry";
// The latest fetch failed and no other is on its way.
inline bool DiscordLoadFailed(const DiscordState& discord) {
  return discord.lastFetchFailed && !discord.fetchRunning && discord.presenceCount < 0;
}
// The server name's size: 17, or smaller down to 12 until the name fits
// `width` (a longer one is then cut with an ellipsis).
inline constexpr float kServerNameSize = 17;
inline constexpr float kServerNameMinSize = 12;
float ServerNameSize(platform::Canvas& canvas, std::string_view name, float width);
// The server card's client version: "v" and the version text, then the
// patch number once one is installed.
std::string ClientVersionValue(const LauncherWindowState& state);
// Only while a club-war URL is set.
void DrawClubWarCard(platform::Canvas& canvas, const PaintContext& context,
                     const platform::Rect& panel);
void DrawSocialLinks(platform::Canvas& canvas, const PaintContext& context,
                     const platform::Rect& panel);
void DrawDiscordPanel(platform::Canvas& canvas, const PaintContext& context,
                      const platform::Rect& panel);

// The update bar's inputs taken from the window state.
UpdateBarFacts UpdateBarFactsOf(const LauncherWindowState& state);

// The update bar in its three parts, which the halo animation repaints apart.
void DrawUpdateStatus(platform::Canvas& canvas, const PaintContext& context,
                      const platform::Rect& panel);
void DrawCheckButton(platform::Canvas& canvas, const PaintContext& context,
                     const platform::Rect& panel);
void DrawMainButton(platform::Canvas& canvas, const PaintContext& context,
                    const platform::Rect& panel);

}  // namespace miren
