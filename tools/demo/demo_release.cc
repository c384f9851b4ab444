#include "tools/demo/demo_release.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "platform/paths.h"
#include "services/club_war.h"
#include "tools/release/native_folder.h"

namespace miren::tools {
namespace {

// Small deterministic generator, so every demo release is the same.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  std::string Bytes(std::size_t count) {
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(Next() >> 24);
    return bytes;
  }

 private:
  std::uint32_t state_;
};

// Creates the folder and every missing folder above it.
bool CreateFolders(const std::string& folder) {
  for (size_t separator = folder.find(platform::kNativeSeparator, 1);
       separator != std::string::npos;
       separator = folder.find(platform::kNativeSeparator, separator + 1)) {
    if (!platform::CreateFolder(folder.substr(0, separator))) return false;
  }
  return platform::CreateFolder(folder);
}

class Writer {
 public:
  Writer(DemoSummary* summary, std::string* error) : summary_(summary), error_(error) {}

  // `relative` uses '/'; folders on the way are created.
  bool Write(const std::string& root, std::string_view relative, const std::string& contents,
             bool countAsRelease) {
    std::string path = WithTrailingSeparator(root);
    for (const char c : relative) path += c == '/' ? platform::kNativeSeparator : c;
    const std::string folder = path.substr(0, path.rfind(platform::kNativeSeparator));
    if (!CreateFolders(folder)) return Fail(folder);
    if (!platform::WriteWholeFile(path, contents)) return Fail(path);
    if (countAsRelease) {
      ++summary_->files;
      summary_->bytes += contents.size();
    }
    return true;
  }

 private:
  bool Fail(const std::string& path) {
    *error_ = "cannot write " + path;
    return false;
  }

  DemoSummary* summary_;
  std::string* error_;
};

std::string PngOf(const platform::Bitmap& bitmap) {
  std::string png;
  std::string error;
  platform::EncodePng(bitmap, &png, &error);
  return png;
}

std::unique_ptr<platform::Canvas> SmoothCanvas(platform::Bitmap* bitmap) {
  std::unique_ptr<platform::Canvas> canvas = platform::CreateBitmapCanvas(bitmap);
  canvas->SetSmoothingMode(platform::SmoothingMode::kAntiAlias);
  canvas->SetTextRenderingHint(platform::TextRenderingHint::kAntiAlias);
  return canvas;
}

// A sky over two mountain ranges with a castle on the far one, so the
// launcher's blur and its picture placement have something to show.
std::string Landscape(int width, int height, platform::Argb sky, platform::Argb glow, float sunX) {
  using platform::Brush;
  using platform::PointF;
  using platform::RectF;
  platform::Bitmap bitmap(width, height, platform::PixelFormat::kArgb);
  const std::unique_ptr<platform::Canvas> canvas = SmoothCanvas(&bitmap);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  canvas->FillRectangle(Brush::LinearGradient({0, 0}, {0, h}, sky, glow), RectF{0, 0, w, h});
  const float sun = h * 0.2f;
  const RectF halo{w * sunX - sun * 1.5f, h * 0.2f - sun, sun * 4, sun * 4};
  canvas->FillEllipse(Brush::RadialGradient(halo, 0x90FFE0A0, 0x00FFE0A0), halo);
  canvas->FillEllipse(Brush::Solid(0xFFFFE6B0), RectF{w * sunX, h * 0.25f, sun, sun});
  const PointF farRange[] = {{0, h * 0.62f},
                             {w * 0.18f, h * 0.42f},
                             {w * 0.34f, h * 0.58f},
                             {w * 0.52f, h * 0.38f},
                             {w * 0.74f, h * 0.6f},
                             {w * 0.9f, h * 0.46f},
                             {w, h * 0.56f},
                             {w, h},
                             {0, h}};
  platform::Path far;
  far.AddPolygon(farRange);
  canvas->FillPath(Brush::LinearGradient({0, h * 0.4f}, {0, h}, 0xFF3A3360, 0xFF15142A), far);
  const PointF nearRange[] = {{0, h * 0.8f},
                              {w * 0.25f, h * 0.66f},
                              {w * 0.45f, h * 0.78f},
                              {w * 0.68f, h * 0.64f},
                              {w, h * 0.82f},
                              {w, h},
                              {0, h}};
  platform::Path near;
  near.AddPolygon(nearRange);
  canvas->FillPath(Brush::Solid(0xFF0C0B18), near);
  const float cx = w * 0.68f;
  const float base = h * 0.655f;
  const float u = h / 240;
  canvas->FillRectangle(Brush::Solid(0xFF0C0B18), RectF{cx - 6 * u, base - 8 * u, 12 * u, 9 * u});
  canvas->FillRectangle(Brush::Solid(0xFF0C0B18), RectF{cx - 2 * u, base - 15 * u, 4 * u, 8 * u});
  canvas->FillRectangle(Brush::Solid(0xFFFFC860),
                        RectF{cx - 0.6f * u, base - 12 * u, 1.2f * u, 2 * u});
  canvas->Flush();
  return PngOf(bitmap);
}

// A round emblem and the game's name on a clear ground.
std::string Logo() {
  using platform::Brush;
  using platform::RectF;
  platform::Bitmap bitmap(330, 110, platform::PixelFormat::kArgb);
  const std::unique_ptr<platform::Canvas> canvas = SmoothCanvas(&bitmap);
  canvas->FillEllipse(Brush::LinearGradient({8, 8}, {102, 102}, 0xFFF2B43C, 0xFFB0561E),
                      RectF{8, 8, 94, 94});
  canvas->DrawEllipse(platform::Pen{0xFFFFE7A8, 3}, RectF{14, 14, 82, 82});
  platform::TextFormat centred;
  centred.horizontal = platform::TextAlign::kCenter;
  centred.vertical = platform::TextAlign::kCenter;
  canvas->DrawText("M", RectF{8, 8, 94, 94}, {"", 58, platform::FontStyle::kBoldItalic}, 0xFF2A1406,
                   centred);
  platform::TextFormat left;
  left.vertical = platform::TextAlign::kCenter;
  canvas->DrawText("MIREN", RectF{112, 10, 218, 64}, {"", 54, platform::FontStyle::kBoldItalic},
                   0xFFF6D58A, left);
  canvas->DrawText("DEMO", RectF{116, 68, 210, 32}, {"", 24, platform::FontStyle::kBold},
                   0xFFE09A3A, left);
  canvas->Flush();
  return PngOf(bitmap);
}

// Like the game, its first run writes the option files that the launcher's
// options dialog edits.
std::string ClientScript() {
  return "#!/bin/sh\n"
         "# Stand-in for the game client of the demo release.\n"
         "echo \"Miren game client (demo) started with: $*\"\n"
         "cd \"$(dirname \"$0\")\" || exit 1\n"
         "[ -f option.ini ] || printf '%s\\r\\n' '[SCREEN OPTION]' 'dwScrWidth= 1280' "
         "'dwScrHeight= 720' 'uScrRefreshHz= 60' 'bScrWindowed= 1' 'bScrWndFullSize= 1' "
         "'[GRAPHIC OPTION]' 'dwVideoLevel= 2' 'dwShadowChar= 2' 'dwSkinDetail= 1' "
         "'dwFogRange= 1' 'dwTextureFilter= 1' 'bBuff= 1' 'bShadowLand= 1' 'bClickEffect= 1' "
         "'bTargetEffect= 1' 'nUIScale= 0' '[SOUND OPTION]' 'nSndSfx= 0' 'nSndMap= -500' "
         "'nSndMusic= -1000' 'nSndPKCombo= 0' >option.ini\n"
         "[ -f perf.ini ] || printf '%s\\r\\n' '[PERF]' 'MaxFps=144' 'HardwareVP=1' >perf.ini\n";
}

std::string ParamIni() {
  return "[ETC OPTION]\r\n"
         "ClientWindowTitle = Miren Online (demo)\r\n"
         "[SERVER SET]\r\n"
         "LoginServerAddress = 127.0.0.1\r\n"
         "LoginServerPort = 0\r\n";
}

std::string StringTable(std::string_view language, int count) {
  std::string text = "; demo string table (" + std::string(language) + ")\r\n";
  for (int i = 1; i <= count; ++i) {
    text += "STR_" + std::to_string(1000 + i) + " = " + std::string(language) + " text number " +
            std::to_string(i) + "\r\n";
  }
  return text;
}

std::string NoticeJson() {
  return R"({
  "items": [
    {"level": "event", "title": "Summer festival on every server",
     "body": ["Double experience and lantern quests until the end of the month."]},
    {"level": "maintenance", "title": "Weekly maintenance on Tuesday",
     "body": ["The servers restart at 02:00 WIB; the launcher shows when they are back."],
     "translations": {"id": {"title": "Pemeliharaan mingguan hari Selasa",
                             "body": ["Server dimulai ulang pukul 02:00 WIB."]}}},
    {"level": "info", "title": "Patch 2 is out", "body": ["New maps in region 03."]}
  ]
}
)";
}

}  // namespace

bool WriteDemoRelease(const DemoLayout& layout, std::int64_t nowUnixMilliseconds,
                      int clubWarInMinutes, DemoSummary* summary, std::string* error) {
  *summary = DemoSummary();
  Writer writer(summary, error);
  auto release = [&](std::string_view relative, const std::string& contents) {
    return writer.Write(layout.release, relative, contents, true);
  };
  Noise noise(42);
  if (!release("GameClient.exe", ClientScript()) || !release("param.ini", ParamIni()) ||
      !release("Data/empty.flag", "")) {
    return false;
  }
  for (int region = 1; region <= 6; ++region) {
    for (int tile = 1; tile <= 30; ++tile) {
      char name[64];
      std::snprintf(name, sizeof name, "Data/Maps/Region %02d/tile+%02d.map", region, tile);
      if (!release(name, noise.Bytes(2048 + noise.Next() % 10240))) return false;
    }
  }
  for (int track = 1; track <= 12; ++track) {
    char name[64];
    std::snprintf(name, sizeof name, "Data/Sound/BGM/track %02d.ogg", track);
    if (!release(name, noise.Bytes(40000 + noise.Next() % 60000))) return false;
  }
  for (int effect = 1; effect <= 40; ++effect) {
    char name[64];
    std::snprintf(name, sizeof name, "Data/Sound/SFX/hit_%03d.wav", effect);
    if (!release(name, noise.Bytes(500 + noise.Next() % 4000))) return false;
  }
  for (int icon = 1; icon <= 60; ++icon) {
    char name[64];
    std::snprintf(name, sizeof name, "Data/UI/Icons/icon_%03d.dds", icon);
    if (!release(name, noise.Bytes(1024 + noise.Next() % 3072))) return false;
  }
  if (!release("Locale/en/strings.txt", StringTable("en", 200)) ||
      !release("Locale/id/strings.txt", StringTable("id", 200)) ||
      !release("Data/Script/quests.txt", StringTable("quest", 120))) {
    return false;
  }

  const struct {
    const char* name;
    std::string png;
  } kArt[] = {
      {"logos/miren.png", Logo()},
      {"backgrounds/dawn.png", Landscape(1100, 700, 0xFF2B2160, 0xFFE0784A, 0.55f)},
      {"backgrounds/night.png", Landscape(1100, 700, 0xFF05060F, 0xFF283C70, 0.78f)},
      {"thumbs/festival.png", Landscape(420, 190, 0xFF4A1E3C, 0xFFF0A050, 0.6f)},
      {"thumbs/maintenance.png", Landscape(420, 190, 0xFF162A5C, 0xFF5CB0D8, 0.3f)},
      {"thumbs/region03.png", Landscape(420, 190, 0xFF12301E, 0xFF9AD070, 0.7f)},
  };
  for (const auto& art : kArt) {
    if (!writer.Write(layout.art, art.name, art.png, false)) return false;
  }

  // Where `patchtool imagepack` puts the launcher's image pack.
  const std::string textures = layout.release + platform::kNativeSeparator + "Textures";
  if (!platform::CreateFolder(textures)) {
    *error = "cannot create " + textures;
    return false;
  }

  const std::int64_t nextAt = nowUnixMilliseconds + std::int64_t{clubWarInMinutes} * 60000;
  const std::string clubWar = "{\"now\": \"" + FormatUtcTimestamp(nowUnixMilliseconds) +
                              "\", \"nextAt\": \"" + FormatUtcTimestamp(nextAt) + "\"}\n";
  return writer.Write(layout.web, "notice.json", NoticeJson(), false) &&
         writer.Write(layout.web, "club-war.json", clubWar, false);
}

}  // namespace miren::tools
