#include "platform/ui_language.h"

#include <gtest/gtest.h>

#include "tests/support/environment.h"

namespace miren::platform {
namespace {

using miren::testing::ScopedEnvironmentVariable;

TEST(PrimaryLanguageOfLocale, MapsLocaleNamesToPrimaryLanguages) {
  struct Case {
    const char* locale;
    std::uint16_t language;
  };
  const Case cases[] = {
      {"id_ID.UTF-8", kLanguageIndonesian},
      {"id", kLanguageIndonesian},
      {"ID_id", kLanguageIndonesian},
      {"ms_MY.UTF-8", kLanguageMalay},
      {"fil_PH", kLanguageFilipino},
      {"tl_PH.UTF-8", kLanguageFilipino},
      {"en_US.UTF-8", kLanguageEnglish},
      {"en-GB", kLanguageEnglish},
      {"C", kLanguageEnglish},
      {"C.UTF-8", kLanguageEnglish},
      {"POSIX", kLanguageEnglish},
      {"de_DE@euro", 0x07},
      {"idx_XX", kLanguageNeutral},
      {"f", kLanguageNeutral},
      {"", kLanguageNeutral},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(PrimaryLanguageOfLocale(c.locale), c.language);
  }
}

TEST(UserInterfaceLanguage, TakesTheFirstLocaleVariableSet) {
  struct Case {
    const char* name;
    const char* values[4];  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG; null: unset
    std::uint16_t language;
  };
  const Case cases[] = {
      {"LANGUAGE list", {"id:en_US", "en_US.UTF-8", nullptr, "en_US.UTF-8"}, kLanguageIndonesian},
      {"empty LANGUAGE", {"", "ms_MY.UTF-8", nullptr, "en_US.UTF-8"}, kLanguageMalay},
      {"LC_MESSAGES before LANG", {nullptr, nullptr, "fil_PH", "en_US"}, kLanguageFilipino},
      {"LANG only", {nullptr, nullptr, nullptr, "id_ID.UTF-8"}, kLanguageIndonesian},
      {"nothing set", {nullptr, nullptr, nullptr, nullptr}, kLanguageEnglish},
      {"list starting with a colon", {"::id", nullptr, nullptr, "ms_MY"}, kLanguageIndonesian},
      {"list of colons only", {":", nullptr, nullptr, "ms_MY"}, kLanguageMalay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedEnvironmentVariable language("LANGUAGE", c.values[0]);
    const ScopedEnvironmentVariable all("LC_ALL", c.values[1]);
    const ScopedEnvironmentVariable messages("LC_MESSAGES", c.values[2]);
    const ScopedEnvironmentVariable lang("LANG", c.values[3]);
    EXPECT_EQ(UserInterfaceLanguage(), c.language);
  }
}

}  // namespace
}  // namespace miren::platform
