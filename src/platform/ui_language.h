// The language of the user's interface, as the primary language numbers of
// the Windows language identifiers (LANG_INDONESIAN 0x21 and so on), so the
// same numbers mean the same languages on every target.
#pragma once

#include <cstdint>
#include <string_view>

namespace miren::platform {

inline constexpr std::uint16_t kLanguageNeutral = 0x00;
inline constexpr std::uint16_t kLanguageEnglish = 0x09;
inline constexpr std::uint16_t kLanguageIndonesian = 0x21;
inline constexpr std::uint16_t kLanguageMalay = 0x3E;
inline constexpr std::uint16_t kLanguageFilipino = 0x64;

// The primary language of a locale name such as "id_ID.UTF-8", "ms" or
// "fil_PH@euro"; "C" and "POSIX" are English; unknown names are neutral.
std::uint16_t PrimaryLanguageOfLocale(std::string_view locale);

// The primary language of the user's interface: the first of LANGUAGE (its
// first entry), LC_ALL, LC_MESSAGES and LANG that is set and not empty.
std::uint16_t UserInterfaceLanguage();

}  // namespace miren::platform
