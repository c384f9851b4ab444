#include "tools/demo/demo_release.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "platform/paths.h"
#include "services/club_war.h"
#include "tools/native_folder.h"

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

std::string Png(int width, int height, platform::Argb from, platform::Argb to, bool disc) {
  platform::Bitmap bitmap(width, height, platform::PixelFormat::kArgb);
  auto mix = [](int a, int b, double t) { return static_cast<std::uint32_t>(a + (b - a) * t); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double t = static_cast<double>(x + y) / (width + height);
      platform::Argb color = 0xFF000000 | mix((from >> 16) & 255, (to >> 16) & 255, t) << 16 |
                             mix((from >> 8) & 255, (to >> 8) & 255, t) << 8 |
                             mix(from & 255, to & 255, t);
      if (disc) {
        // A round emblem on a clear ground: what a logo looks like.
        const double dx = (x - width / 2.0) / (height / 2.0);
        const double dy = (y - height / 2.0) / (height / 2.0);
        if (dx * dx + dy * dy > 1.0) color = 0x00000000;
      }
      bitmap.SetPixel(x, y, color);
    }
  }
  std::string png;
  std::string error;
  platform::EncodePng(bitmap, &png, &error);
  return png;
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

  struct Art {
    const char* name;
    int width;
    int height;
    platform::Argb from;
    platform::Argb to;
    bool disc;
  };
  const Art kArt[] = {
      {"logos/miren.png", 240, 120, 0xFFE0A030, 0xFF8C3CFF, true},
      {"backgrounds/dawn.png", 1100, 700, 0xFF1E2A4A, 0xFFD08050, false},
      {"backgrounds/night.png", 1100, 700, 0xFF05060F, 0xFF203060, false},
      {"thumbs/festival.png", 420, 190, 0xFFFF7040, 0xFFFFD060, false},
      {"thumbs/maintenance.png", 420, 190, 0xFF304050, 0xFF90A0B0, false},
      {"thumbs/region03.png", 420, 190, 0xFF206040, 0xFF80E0A0, false},
  };
  for (const Art& art : kArt) {
    if (!writer.Write(layout.art, art.name, Png(art.width, art.height, art.from, art.to, art.disc),
                      false)) {
      return false;
    }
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
