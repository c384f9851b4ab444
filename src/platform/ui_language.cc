#include "platform/ui_language.h"

#include <string>

#include "common/text.h"

namespace miren::platform {
namespace {

struct LanguageCode {
  std::string_view code;
  std::uint16_t language;
};

constexpr LanguageCode kLanguages[] = {
    {"ar", 0x01},
    {"zh", 0x04},
    {"de", 0x07},
    {"en", kLanguageEnglish},
    {"es", 0x0A},
    {"fr", 0x0C},
    {"it", 0x10},
    {"ja", 0x11},
    {"ko", 0x12},
    {"nl", 0x13},
    {"pt", 0x16},
    {"ru", 0x19},
    {"th", 0x1E},
    {"id", kLanguageIndonesian},
    {"vi", 0x2A},
    {"ms", kLanguageMalay},
    {"fil", kLanguageFilipino},
    {"tl", kLanguageFilipino},  // Tagalog locales are Filipino
};

}  // namespace

std::uint16_t PrimaryLanguageOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const std::string code = LowerAscii(locale.substr(0, locale.find_first_of("_.@-")));
  if (code == "c" || code == "posix") return kLanguageEnglish;
  for (const LanguageCode& entry : kLanguages) {
    if (entry.code == code) return entry.language;
  }
  return kLanguageNeutral;
}

}  // namespace miren::platform
