// Main-window states for the painting tests: settings, hit list, a theme
// read from a real image pack with painted artwork, service data, and the
// composed background.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/unicode.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "services/club_war.h"
#include "tests/support/temp_dir.h"
#include "theme/image_pack_writer.h"
#include "theme/theme_images.h"
#include "ui/render/hit_items.h"
#include "ui/render/paint_window.h"
#include "ui/render/toolkit.h"
#include "ui/render/window_rules.h"
#include "ui/render/window_state.h"

namespace miren::testing {

using platform::Brush;
using platform::PixelFormat;
using platform::PointF;

// A picture painted by the test: a dusk sky, a sun, two mountain ranges and
// a castle, so the blur and the placement have something to show.
inline Bitmap PaintedLandscape(int w, int h, Argb sky, Argb glow) {
  Bitmap b(w, h, PixelFormat::kArgb);
  std::unique_ptr<Canvas> c = platform::CreateBitmapCanvas(&b);
  SetHighQuality(*c);
  const float fw = float(w), fh = float(h);
  c->FillRectangle(Brush::LinearGradient(PointF{0, 0}, PointF{0, fh}, sky, glow),
                   RectF{0, 0, fw, fh});
  const RectF sun{fw * 0.55f, fh * 0.22f, fh * 0.22f, fh * 0.22f};
  c->FillEllipse(Brush::RadialGradient(
                     RectF{sun.x - sun.width, sun.y - sun.height, sun.width * 3, sun.height * 3},
                     0x90FFE0A0, 0x00FFE0A0),
                 RectF{sun.x - sun.width, sun.y - sun.height, sun.width * 3, sun.height * 3});
  c->FillEllipse(Brush::Solid(0xFFFFE6B0), sun);
  const PointF far[] = {{0, fh * 0.62f},
                        {fw * 0.18f, fh * 0.42f},
                        {fw * 0.34f, fh * 0.58f},
                        {fw * 0.52f, fh * 0.38f},
                        {fw * 0.74f, fh * 0.6f},
                        {fw * 0.9f, fh * 0.46f},
                        {fw, fh * 0.56f},
                        {fw, fh},
                        {0, fh}};
  Path range;
  range.AddPolygon(far);
  c->FillPath(Brush::LinearGradient(PointF{0, fh * 0.4f}, PointF{0, fh}, 0xFF3A3360, 0xFF15142A),
              range);
  const PointF nearRange[] = {{0, fh * 0.8f},
                              {fw * 0.25f, fh * 0.66f},
                              {fw * 0.45f, fh * 0.78f},
                              {fw * 0.68f, fh * 0.64f},
                              {fw, fh * 0.82f},
                              {fw, fh},
                              {0, fh}};
  Path near;
  near.AddPolygon(nearRange);
  c->FillPath(Brush::Solid(0xFF0C0B18), near);
  // The castle on the right-hand ridge.
  const float cx = fw * 0.68f, base = fh * 0.655f, u = fh / 240;
  c->FillRectangle(Brush::Solid(0xFF0C0B18), RectF{cx - 6 * u, base - 8 * u, 12 * u, 9 * u});
  c->FillRectangle(Brush::Solid(0xFF0C0B18), RectF{cx - 2 * u, base - 15 * u, 4 * u, 8 * u});
  c->FillRectangle(Brush::Solid(0xFFFFC860), RectF{cx - 0.6f * u, base - 12 * u, 1.2f * u, 2 * u});
  c->Flush();
  return b;
}

// An emblem with the game's name on a transparent ground.
inline Bitmap PaintedLogo() {
  Bitmap b(330, 110, PixelFormat::kArgb);
  std::unique_ptr<Canvas> c = platform::CreateBitmapCanvas(&b);
  SetHighQuality(*c);
  c->FillEllipse(Brush::LinearGradient(PointF{8, 8}, PointF{102, 102}, 0xFFF2B43C, 0xFFB0561E),
                 RectF{8, 8, 94, 94});
  c->DrawEllipse(platform::Pen{0xFFFFE7A8, 3}, RectF{14, 14, 82, 82});
  DrawTextBox(*c, "M", RectF{8, 8, 94, 94}, 58, FontStyle::kBoldItalic, 0xFF2A1406,
              TextAlign::kCenter, TextAlign::kCenter);
  DrawTextBox(*c, "MIREN", RectF{112, 10, 218, 64}, 54, FontStyle::kBoldItalic, 0xFFF6D58A,
              TextAlign::kNear, TextAlign::kCenter);
  DrawTextBox(*c, "ONLINE", RectF{116, 68, 210, 32}, 24, FontStyle::kBold, 0xFFE09A3A,
              TextAlign::kNear, TextAlign::kCenter);
  c->Flush();
  return b;
}

inline std::string Png(const Bitmap& b) {
  std::string png, error;
  platform::EncodePng(b, &png, &error);
  return png;
}

// A 64 x 64 avatar: a coloured disc with a lighter inner ring.
inline Bitmap PaintedAvatar(Argb color) {
  Bitmap b(64, 64, PixelFormat::kPremultipliedArgb);
  std::unique_ptr<Canvas> c = platform::CreateBitmapCanvas(&b);
  SetHighQuality(*c);
  c->FillRectangle(Brush::LinearGradient(PointF{0, 0}, PointF{64, 64}, color, 0xFF202030),
                   RectF{0, 0, 64, 64});
  c->FillEllipse(Brush::Solid(0xB0FFFFFF), RectF{20, 12, 24, 24});
  c->FillEllipse(Brush::Solid(0xB0FFFFFF), RectF{10, 40, 44, 40});
  c->Flush();
  return b;
}

inline NoticeItem Notice(std::string kind, std::string title, std::string body,
                         std::string link = {}) {
  return NoticeItem{Utf8ToUtf16(kind), Utf8ToUtf16(title), Utf8ToUtf16(body), std::move(link)};
}

// Writes the pack "Textures/miren_launcher.mpk" with a logo, a background
// and three gallery slides into the game folder.
inline void WriteThemePack(const ScopedTempDir& game) {
  std::vector<ImagePackFile> files = {
      {"logos/miren.png", Png(PaintedLogo())},
      {"backgrounds/dusk.png", Png(PaintedLandscape(1920, 1080, 0xFF2B2160, 0xFFE0784A))},
      {"thumbs/siege.png", Png(PaintedLandscape(840, 380, 0xFF162A5C, 0xFF5CB0D8))},
      {"thumbs/market.png", Png(PaintedLandscape(840, 380, 0xFF4A1E3C, 0xFFF0A050))},
      {"thumbs/arena.png", Png(PaintedLandscape(840, 380, 0xFF12301E, 0xFF9AD070))},
  };
  std::string pack, error;
  if (!BuildImagePack(files, 11, 23, &pack, &error)) return;
  platform::CreateFolder(game.Native("Textures"));
  platform::WriteWholeFile(game.Native("Textures\\miren_launcher.mpk"), pack);
}

// A window with everything configured and every service answered, in
// phase Ready. With a theme folder the theme comes from its pack.
inline std::unique_ptr<LauncherWindowState> FullState(const ScopedTempDir* themeFolder) {
  auto s = std::make_unique<LauncherWindowState>();
  LauncherSettings& set = s->settings;
  set.gameTitle = "TARV Online";
  set.serverName = "Miren";
  set.newsPageUrl = "https://news.example.org/";
  set.patchBaseUrl = "https://patch.example.org/client/";
  set.discordServerId = "4411";
  set.discordInviteUrl = "https://discord.gg/miren";
  set.eventTitle = "Siege of Varenholt";
  set.eventLine1 = "Double drops on every castle raid";
  set.eventLine2 = "Until Sunday 23:59 WIB";
  set.launcherNews = {Notice("Update", "Season 4 patch notes", "12 Dec"),
                      Notice("Event", "Winter festival opens", "20 Dec"),
                      Notice("Notice", "Server move on Tuesday", "24 Dec")};
  PageLinks& links = set.links;
  for (auto [key, field] : {std::pair{"News", &links.news},
                            {"Event", &links.event},
                            {"Guide", &links.guide},
                            {"Support", &links.support},
                            {"Instagram", &links.instagram},
                            {"YouTube", &links.youTube},
                            {"Website", &links.website}}) {
    *field = std::string("https://example.org/") + key;
  }
  s->launcherIni.SetString("Thumbs", "Item1", "siege.png|Siege of Varenholt|https://example.org/s");
  s->launcherIni.SetString("Thumbs", "Item2", "market.png|Winter market|https://example.org/m");
  s->launcherIni.SetString("Thumbs", "Item3", "arena.png|Arena season 4|https://example.org/a");
  if (themeFolder != nullptr) {
    const ThemeSettings theme = ReadThemeSettings(s->launcherIni);
    CImagePack pack;
    LoadThemeImages(themeFolder->path(), theme, ImageChoiceClock::Now(), pack, &s->theme);
    LoadGallery(themeFolder->path(), theme, pack, &s->theme);
  }
  s->feedNotices = {Notice("event", "Winter festival", "snow fights every evening"),
                    Notice("maintenance", "Maintenance on Tuesday", "02:00 to 04:00 WIB"),
                    Notice("warning", "Beware of fake giveaway sites", "")};
  s->clubWar.url = "https://clubwar.example.org/next";
  s->clubWar.fetchState = 1;
  s->clubWar.haveData = true;
  s->clubWar.schedule.hasNext = true;
  s->clubWar.schedule.serverNow = 1765000000000;  // 2025-12-06 05:46:40 UTC
  s->clubWar.schedule.nextStart = 1765000000000 + 2 * 86400000 + 5 * 3600000 + 1320000;
  s->clubWar.receiptTick = 1000;
  s->loginServer.reachability = 1;
  s->discord.presenceCount = 42;
  s->discord.guildName = "Miren Community";
  const char* names[] = {"aria", "Borin", "cass", "Dmitri", "elke", "Faye", "gorm", "Hilde", "ivo"};
  const char* statuses[] = {"online", "idle",   "dnd",    "online", "online",
                            "idle",   "online", "online", "dnd"};
  for (int i = 0; i < 9; ++i) {
    DiscordMember m;
    m.name = names[i];
    m.status = statuses[i];
    if (i % 3 == 1) m.game = "TARV Online";
    if (i % 2 == 0)
      m.avatar = PaintedAvatar(platform::MakeArgb(255, 60 + 20 * i, 90, 200 - 15 * i));
    s->discord.members.push_back(std::move(m));
  }
  s->gamePresent = true;
  s->phase = PatchPhase::kReady;
  s->installedVersion = 100;
  s->clientVersionText = ClientVersionText(*s);
  s->haveManifest = true;
  s->lastManifest.version = 100;
  s->hitItems = BuildHitItems(*s);
  BuildBackgroundCache(s.get());
  return s;
}

// A download in its middle: file 1840 of 49 402, 1.28 of 3.81 GB at about
// 12 MB/s, the last bytes at `lastDataTick`.
inline void StartDownload(LauncherWindowState* s, std::uint64_t lastDataTick) {
  s->phase = PatchPhase::kUpdating;
  s->progress.checking = false;
  s->progress.fileIndex = 1840;
  s->progress.fileTotal = 49402;
  s->progress.bytesDone = 1373634560;
  s->progress.bytesTotal = 4089446400;
  s->speedMeter.speed = 13002342.4;
  s->speedMeter.lastDataTick = lastDataTick;
}

// A window with nothing configured and nothing answered.
inline std::unique_ptr<LauncherWindowState> BareState() {
  auto s = std::make_unique<LauncherWindowState>();
  s->gamePresent = true;
  s->clientVersionText = ClientVersionText(*s);
  s->hitItems = BuildHitItems(*s);
  BuildBackgroundCache(s.get());
  return s;
}

}  // namespace miren::testing
