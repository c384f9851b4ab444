#include "tools/commands/version_text.h"

#include <cstdint>
#include <string_view>

#include "common/build_settings.h"
#include "platform/file_digest.h"

namespace miren::tools {

namespace {

// A digest of every key setting, so two builds can be told apart (or shown
// to match) without showing a key. Only its first half is shown.
std::string KeyFingerprint() {
  platform::Md5Stream md5;
  auto add = [&md5](std::string_view part) {
    const std::string length = std::to_string(part.size()) + ":";
    md5.Add(length.data(), length.size());
    md5.Add(part.data(), part.size());
  };
  add("miren build fingerprint 1");
  for (const std::string_view key : build_settings::kTextFileKeys) add(key);
  const std::uint8_t version5[] = {build_settings::kVersion5KeyMask,
                                   build_settings::kVersion5KeyAddend};
  add(std::string_view(reinterpret_cast<const char*>(version5), sizeof version5));
  add(build_settings::kKeyDigestPrefix);
  add(std::string_view(reinterpret_cast<const char*>(build_settings::kContainerScramblerKey),
                       sizeof build_settings::kContainerScramblerKey));
  return md5.Finish().substr(0, 16);
}

}  // namespace

std::string VersionText() {
  std::string text = "patchtool " MIREN_PATCHTOOL_VERSION "\n";
  text += "build fingerprint " + KeyFingerprint() +
          " (the same in every build whose encrypted and packed files read each other's)\n";
  text +=
      "key settings of this build (set with cmake -DNAME=value; encrypted and packed files\n"
      "only read back in a launcher built with the same values, which are not shown):\n";
  for (const char* name :
       {"MIREN_TEXT_KEY_1", "MIREN_TEXT_KEY_2", "MIREN_TEXT_KEY_3", "MIREN_TEXT_KEY_4",
        "MIREN_TEXT_KEY_5", "MIREN_VERSION5_KEY_MASK", "MIREN_VERSION5_KEY_ADDEND",
        "MIREN_KEY_DIGEST_PREFIX", "MIREN_CONTAINER_KEY"}) {
    text += std::string("  ") + name + "\n";
  }
  text += "host settings of this build:\n";
  const struct {
    const char* name;
    std::string_view host;
  } kHosts[] = {
      {"MIREN_WEB_HOST", build_settings::kWebHost},
      {"MIREN_DISCORD_API_HOST", build_settings::kDiscordApiHost},
      {"MIREN_DISCORD_INVITE_HOST", build_settings::kDiscordInviteHost},
      {"MIREN_DISCORD_MAIN_HOST", build_settings::kDiscordMainHost},
  };
  for (const auto& host : kHosts) {
    text += std::string("  ") + host.name + " = " + std::string(host.host) + "\n";
  }
  return text;
}

}  // namespace miren::tools
