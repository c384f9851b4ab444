#include "tools/version_text.h"

#include "common/build_settings.h"

namespace miren::tools {

std::string VersionText() {
  std::string text = "patchtool " MIREN_PATCHTOOL_VERSION "\n";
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
