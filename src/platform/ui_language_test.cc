#include "platform/ui_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace miren::platform {
namespace {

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

// Sets the four locale variables for one test and restores them afterwards.
class LocaleEnvironment {
 public:
  LocaleEnvironment() {
    for (size_t i = 0; i < 4; ++i) {
      const char* value = std::getenv(kNames[i]);
      saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  ~LocaleEnvironment() {
    for (size_t i = 0; i < 4; ++i) Set(i, saved_[i]);
  }
  void SetAll(const std::optional<std::string> (&values)[4]) {
    for (size_t i = 0; i < 4; ++i) Set(i, values[i]);
  }

 private:
  static void Set(size_t i, const std::optional<std::string>& value) {
    if (value) {
      setenv(kNames[i], value->c_str(), 1);
    } else {
      unsetenv(kNames[i]);
    }
  }
  static constexpr const char* kNames[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::optional<std::string> saved_[4];
};

TEST(UserInterfaceLanguage, TakesTheFirstLocaleVariableSet) {
  struct Case {
    const char* name;
    std::optional<std::string> values[4];  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    std::uint16_t language;
  };
  const Case cases[] = {
      {"LANGUAGE list",
       {"id:en_US", "en_US.UTF-8", std::nullopt, "en_US.UTF-8"},
       kLanguageIndonesian},
      {"empty LANGUAGE", {"", "ms_MY.UTF-8", std::nullopt, "en_US.UTF-8"}, kLanguageMalay},
      {"LC_MESSAGES before LANG",
       {std::nullopt, std::nullopt, "fil_PH", "en_US"},
       kLanguageFilipino},
      {"LANG only", {std::nullopt, std::nullopt, std::nullopt, "id_ID.UTF-8"}, kLanguageIndonesian},
      {"nothing set", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, kLanguageEnglish},
      {"list starting with a colon",
       {"::id", std::nullopt, std::nullopt, "ms_MY"},
       kLanguageIndonesian},
      {"list of colons only", {":", std::nullopt, std::nullopt, "ms_MY"}, kLanguageMalay},
  };
  LocaleEnvironment environment;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    environment.SetAll(c.values);
    EXPECT_EQ(UserInterfaceLanguage(), c.language);
  }
}

}  // namespace
}  // namespace miren::platform
