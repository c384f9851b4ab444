// What the online services report: the server card, the club-war card, the
// header's social links and the Discord panel.
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/text.h"
#include "services/club_war.h"
#include "ui/render/hit_items.h"
#include "ui/render/initial.h"
#include "ui/render/toolkit.h"
#include "ui/render/update_bar_text.h"
#include "ui/render/window_panels.h"
#include "ui/render/window_rules.h"

namespace miren {

using platform::Brush;
using platform::Pen;
using platform::PointF;
using platform::WithAlpha;

namespace {

constexpr Argb kPanelBody = 0xFF1E1F2E;
constexpr std::size_t kPanelRows = 6;
// Member rows of the Discord panel, below its header.
constexpr float kRowsTop = 120;
constexpr float kRowHeight = 44;

std::string Printf(const char* pattern, int value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

bool IsHttpLink(std::string_view link) {
  return StartsWithIgnoreCaseAscii(link, "http://") || StartsWithIgnoreCaseAscii(link, "https://");
}

void DrawCommunityButton(Canvas& c, const PaintContext& context, const RectF& d, bool hovered) {
  const LauncherWindowState& state = context.state;
  Path shape;
  RoundedRectPath(shape, d, 10);
  c.FillPath(Brush::LinearGradient(PointF{d.x, 0}, PointF{d.right(), 0},
                                   hovered ? 0xFF5865F2u : 0xDC5865F2u,
                                   hovered ? 0xFF4048BEu : 0xDC4048BEu),
             shape);
  const RectF icon{d.x + 8, d.y + 8, 32, 32};
  c.FillEllipse(Brush::Solid(0x32FFFFFF), icon);
  DrawSocialIcon(c, "discord", icon, Palette::White);
  PanelText(c, "Discord", RectF{d.x + 50, d.y + 4, 150, 22}, 15, FontStyle::kBold, Palette::White);
  const int count = state.discord.presenceCount;
  PanelText(c, count < 0 ? std::string("Join the community") : Printf("%d online now", count),
            RectF{d.x + 50, d.y + 24, 160, 18}, 12, FontStyle::kRegular, 0xE6EBEDFF);
  if (count >= 0) c.FillEllipse(Brush::Solid(Palette::Green), RectF{d.x + 40, d.y + 34, 8, 8});
  const RectF pill{d.right() - 74, d.y + 12, 62, 24};
  FillRoundedRect(c, pill, 12, hovered ? Palette::White : 0xEBFFFFFFu);
  PanelText(c, state.settings.discordServerId.empty() ? "JOIN" : "VIEW", pill, 12, FontStyle::kBold,
            Palette::DiscordBlue, TextAlign::kCenter);
}

void DrawClientVersionRow(Canvas& c, const LauncherWindowState& state, const RectF& d) {
  FillRoundedRect(c, d, 8, 0x0CFFFFFF);
  PanelText(c, "Client version", RectF{d.x + 14, d.y, 150, d.height}, 14, FontStyle::kRegular,
            Palette::TextSecondary);
  PanelText(c, ClientVersionValue(state), RectF{d.x, d.y, d.width - 14, d.height}, 14,
            FontStyle::kRegular, Palette::TextPrimary, TextAlign::kFar);
}

}  // namespace

std::string ClientVersionValue(const LauncherWindowState& state) {
  std::string value = "v";
  value += ClientVersionText(state);
  if (state.installedVersion >= 1) value += Printf("  -  patch %d", state.installedVersion);
  return value;
}

float ServerNameSize(Canvas& c, std::string_view name, float width) {
  float size = kServerNameSize;
  while (size > kServerNameMinSize &&
         c.MeasureTextWidth(
             name, platform::Font{std::string(kTextFamily), size, FontStyle::kBold}) > width) {
    size -= 1;
  }
  return size;
}

void DrawServerCard(Canvas& c, const PaintContext& context, const platform::Rect& panel) {
  const LauncherWindowState& state = context.state;
  const bool maintenance = IsMaintenance(state);
  std::string_view status = "Checking";
  Argb color = Palette::Amber;
  if (maintenance) {
    status = "Maintenance";
  } else if (state.loginServer.reachability == 1) {
    status = "Online";
    color = Palette::Green;
  } else if (state.loginServer.reachability == 0) {
    status = "Offline";
    color = Palette::Red;
  }
  const RectF card = panel.ToRectF();
  const RectF r{card.x + 12, card.y + 44, card.width - 24, 44};
  FillRoundedRect(c, r, 10, 0x14FFFFFF);
  c.FillEllipse(Brush::Solid(WithAlpha(color, 0x3C)), RectF{r.x + 10, r.y + 14, 16, 16});
  c.FillEllipse(Brush::Solid(color), RectF{r.x + 13, r.y + 17, 10, 10});
  const RectF nameBox{r.x + 36, r.y, r.width - 176, r.height};
  PanelText(c, state.settings.serverName, nameBox,
            ServerNameSize(c, state.settings.serverName, nameBox.width), FontStyle::kBold,
            Palette::TextPrimary);
  const RectF p{r.right() - 136, r.y + 10, 126, 24};
  FillRoundedRect(c, p, 12, WithAlpha(color, 0x28));
  if (maintenance) {
    DrawGlyph(c, U'\uE90F', RectF{p.x + 6, p.y, 18, 24}, 11, Palette::Amber);
    PanelText(c, status, RectF{p.x + 20, p.y, p.width - 22, 24}, 13, FontStyle::kBold, color,
              TextAlign::kCenter);
  } else {
    PanelText(c, status, p, 13, FontStyle::kBold, color, TextAlign::kCenter);
  }
  const RectF d = DiscordCardRect(panel).ToRectF();
  if (IsHttpLink(state.settings.discordInviteUrl)) {
    const HitItem* card = context.Find(HitKind::kDiscordCard);
    DrawCommunityButton(c, context, d, card != nullptr && context.IsHovered(*card));
  } else {
    DrawClientVersionRow(c, state, d);
  }
}

void DrawClubWarCard(Canvas& c, const PaintContext& context, const platform::Rect& panel) {
  const LauncherWindowState& state = context.state;
  const ClubWarState& war = state.clubWar;
  if (war.url.empty()) return;
  const Argb accent = context.accent();
  const RectF card = panel.ToRectF();
  DrawGlassCard(c, card, 12, 150, accent, &state.blurredBackground);
  DrawGlyph(c, U'\uE787', RectF{card.x + 14, card.y + 8, 20, 26}, 14, WithAlpha(accent, 0xFF));
  PanelText(c, "CLUB WAR", RectF{card.x + 38, card.y + 8, 150, 26}, 13, FontStyle::kBold,
            0xFFCDCFDE);

  const ClubWarDisplay display = DisplayStateOf(war, context.tick);
  if (display != ClubWarDisplay::kCountingDown) {
    PanelText(c, "Trading Hole", RectF{card.x + 16, card.y + 40, 160, 22}, 13, FontStyle::kRegular,
              Palette::TextSecondary);
    Argb color = Palette::TextSecondary;
    if (display == ClubWarDisplay::kStarting) {
      color = BlendColor(accent, 255, 255, 255, 0.35f, 0xFF);
    } else if (display == ClubWarDisplay::kUnavailable) {
      color = Palette::Amber;
    }
    PanelText(c, DisplayText(display), RectF{card.x + 180, card.y + 30, card.width - 196, 30}, 15,
              FontStyle::kBold, color, TextAlign::kFar);
    return;
  }
  PanelText(c, FormatWibStartTime(war.schedule.nextStart), RectF{card.x + 16, card.y + 36, 179, 22},
            15, FontStyle::kBold, Palette::TextPrimary);
  PanelText(c, CountdownSubtitle(war), RectF{card.x + 16, card.y + 58, 179, 18}, 12,
            FontStyle::kRegular, war.fetchState == 2 ? Palette::Amber : Palette::TextSecondary);

  const std::int64_t remaining = RemainingTime(war, context.tick);
  const bool lastHour = remaining <= 3600000;
  const Countdown countdown = CountdownFor(remaining);
  const std::uint32_t values[] = {countdown.days, countdown.hours, countdown.minutes,
                                  countdown.seconds};
  const char* labels[] = {"DAYS", "HOURS", "MIN", "SEC"};
  for (int i = 0; i < 4; ++i) {
    const RectF box{card.right() - 219 + 53.0f * i, card.y + 12, 48, 60};
    Path shape;
    RoundedRectPath(shape, box, 10);
    if (lastHour) {
      c.FillPath(Brush::LinearGradient(PointF{0, box.y}, PointF{0, box.bottom()},
                                       WithAlpha(accent, 0x6E), WithAlpha(accent, 0x2D)),
                 shape);
      c.DrawPath(Pen{WithAlpha(accent, 0xC8), 1}, shape);
    } else {
      c.FillPath(Brush::Solid(0x14FFFFFF), shape);
      c.DrawPath(Pen{0x1EFFFFFF, 1}, shape);
    }
    PanelText(c, FormatCountdownValue(values[i]), RectF{box.x, box.y + 5, 48, 32}, 24,
              FontStyle::kBold, Palette::White, TextAlign::kCenter);
    PanelText(c, labels[i], RectF{box.x, box.y + 38, 48, 16}, 10, FontStyle::kBold,
              lastHour ? Palette::White : Palette::TextSecondary, TextAlign::kCenter);
  }
}

void DrawSocialLinks(Canvas& c, const PaintContext& context, const platform::Rect&) {
  for (const HitItem& item : context.state.hitItems) {
    if (item.kind != HitKind::kLinkRow || item.label.empty()) continue;
    const RectF r = item.rect.ToRectF();
    const bool hovered = context.IsHovered(item);
    Argb fill = 0x5A080912;
    if (hovered)
      fill = item.label == "Discord" ? Palette::DiscordBlue : WithAlpha(context.accent(), 0xFF);
    c.FillEllipse(Brush::Solid(fill), r);
    if (!hovered) c.DrawEllipse(Pen{0x2DFFFFFF, 1}, r);
    DrawSocialIcon(c, item.label, r, hovered ? Palette::White : 0xFFD2D4E1u);
    if (hovered) {
      const float cx = r.x + r.width / 2;
      PanelText(c, item.label, RectF{cx - 60, r.bottom() + 2, 120, 18}, 11, FontStyle::kRegular,
                Palette::TextPrimary, TextAlign::kCenter);
    }
  }
}

void DrawDiscordPanel(Canvas& c, const PaintContext& context, const platform::Rect& panel) {
  const LauncherWindowState& state = context.state;
  const DiscordState& discord = state.discord;
  const RectF q = panel.ToRectF();
  // Offsets inside the panel.
  auto at = [&q](float dx, float dy, float width, float height) {
    return RectF{q.x + dx, q.y + dy, width, height};
  };
  c.FillRectangle(Brush::Solid(0x8C04050A), RectF{0, 0, kWindowWidth, kWindowHeight});
  FillRoundedRect(c, at(3, 6, q.width, q.height), 14, 0x8C000000);
  Path body;
  RoundedRectPath(body, q, 12);
  c.FillPath(Brush::Solid(kPanelBody), body);
  c.SetClip(body);
  const RectF header = at(0, 0, q.width, 84);
  c.FillRectangle(
      Brush::LinearGradient(PointF{header.x, header.y}, PointF{header.right(), header.bottom()},
                            0xFF5865F2, 0xFF4048BE),
      header);
  c.ResetClip();

  const RectF icon = at(18, 20, 44, 44);
  c.FillEllipse(Brush::Solid(0x3CFFFFFF), icon);
  DrawSocialIcon(c, "discord", icon, Palette::White);
  PanelText(c, discord.guildName.empty() ? state.settings.gameTitle : discord.guildName,
            at(74, 18, 238, 26), 18, FontStyle::kBold, Palette::White);
  // A failed fetch says so (a click on the panel asks again) instead of
  // loading for ever beside a green dot.
  const bool failed = DiscordLoadFailed(discord);
  c.FillEllipse(Brush::Solid(failed ? Palette::Red : Palette::Green), at(75, 52, 8, 8));
  PanelText(c,
            failed                      ? std::string(kDiscordFailedText)
            : discord.presenceCount < 0 ? std::string("Loading...")
                                        : Printf("%d Members Online", discord.presenceCount),
            at(88, 44, 228, 24), 13, FontStyle::kRegular, 0xEBEBEDFF);

  if (const HitItem* close = context.Find(HitKind::kDiscordClose)) {
    const RectF r = close->rect.ToRectF();
    if (context.IsHovered(*close)) FillRoundedRect(c, r, 6, 0x3CFFFFFF);
    DrawGlyph(c, U'\uE8BB', r, 11, Palette::White);
  }

  PanelText(c, "MEMBERS ONLINE", at(20, 94, 200, 22), 11, FontStyle::kBold, Palette::TextSecondary);
  const std::vector<DiscordMember>& members = discord.members;
  if (members.empty()) {
    PanelText(c,
              failed                      ? "Members could not be loaded."
              : discord.presenceCount < 0 ? "Loading members..."
                                          : "Nobody online right now.",
              at(20, kRowsTop, 328, 30), 13, FontStyle::kRegular, Palette::TextSecondary);
  }
  const std::size_t shown = std::min(members.size(), kPanelRows);
  for (std::size_t i = 0; i < shown; ++i) {
    const DiscordMember& member = members[i];
    const float dy = kRowsTop + kRowHeight * static_cast<float>(i);
    const RectF a = at(20, dy + 6, 32, 32);
    if (!member.avatar.empty()) {
      Path circle;
      circle.AddEllipse(a);
      c.SetClip(circle);
      c.DrawBitmap(member.avatar, a,
                   RectF{0, 0, float(member.avatar.width()), float(member.avatar.height())});
      c.ResetClip();
    } else {
      c.FillEllipse(Brush::Solid(Palette::DiscordBlue), a);
      PanelText(c, UpperInitial(member.name), a, 14, FontStyle::kBold, Palette::White,
                TextAlign::kCenter);
    }
    c.FillEllipse(Brush::Solid(kPanelBody), RectF{a.x + 20, a.y + 20, 14, 14});
    Argb dot = Palette::Green;
    if (member.status == "idle") {
      dot = Palette::Amber;
    } else if (member.status == "dnd") {
      dot = Palette::Red;
    }
    c.FillEllipse(Brush::Solid(dot), RectF{a.x + 22, a.y + 22, 10, 10});
    if (member.game.empty()) {
      PanelText(c, member.name, at(64, dy, 284, 44), 14, FontStyle::kBold, Palette::TextPrimary);
    } else {
      PanelText(c, member.name, at(64, dy + 4, 284, 20), 14, FontStyle::kBold,
                Palette::TextPrimary);
      std::string playing = "Playing ";
      playing += member.game;
      PanelText(c, playing, at(64, dy + 22, 284, 18), 12, FontStyle::kRegular,
                Palette::TextSecondary);
    }
  }
  if (members.size() > kPanelRows) {
    PanelText(c, Printf("+%d more", static_cast<int>(members.size() - kPanelRows)),
              at(20, kRowsTop - 4 + kRowHeight * kPanelRows, 328, 20), 12, FontStyle::kRegular,
              Palette::TextSecondary);
  }

  if (const HitItem* join = context.Find(HitKind::kDiscordJoin)) {
    const RectF r = join->rect.ToRectF();
    Argb fill = 0xFF46485A;
    if (join->enabled) fill = context.IsHovered(*join) ? 0xFF6E7AFFu : Palette::DiscordBlue;
    FillRoundedRect(c, r, 8, fill);
    PanelText(c, join->enabled ? "Join Discord" : "No invite link in launcher.ini", r, 15,
              FontStyle::kBold, Palette::White, TextAlign::kCenter);
  }
}

}  // namespace miren
