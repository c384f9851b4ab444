// Small settings files read and written the way the Windows profile functions
// do it (used for the game's "perf.ini"): names are found case-insensitively,
// a missing file or key gives the default, and a write changes only the line
// of its key, creating the file, the section or the key when missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace miren::platform {

// The value of `key` in `section` as an unsigned integer; `defaultValue`
// (reinterpreted as unsigned) when the file, the section or the key is missing
// or the value is empty. A value that is not a number reads as 0; a negative
// one wraps, as it does on Windows.
std::uint32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue, const std::string& path);

// Sets `key` in `section` to `value`. Every other byte of the file stays as it
// was; the file is replaced atomically. False when it cannot be written.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path);

}  // namespace miren::platform
