#include <cstdlib>
#include <string_view>

#include "platform/ui_language.h"

namespace miren::platform {

std::uint16_t UserInterfaceLanguage() {
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string_view locale(value);
    if (std::string_view(variable) == "LANGUAGE") {
      // A list of preferences: the first non-empty entry counts.
      while (locale.starts_with(':')) locale.remove_prefix(1);
      locale = locale.substr(0, locale.find(':'));
    }
    if (!locale.empty()) return PrimaryLanguageOfLocale(locale);
  }
  return kLanguageEnglish;
}

}  // namespace miren::platform
