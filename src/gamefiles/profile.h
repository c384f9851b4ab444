// Small settings files read and written the way the Windows profile functions
// do it (used for the game's "perf.ini"): names are found case-insensitively,
// a missing file or key gives the default, and a write changes only the line
// of its key, creating the file, the section or the key when missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace miren {

// The value of `key` in `section` as an unsigned integer; `defaultValue`
// (reinterpreted as unsigned) when the file, the section or the key is missing
// or the value is empty. A value in a pair of single or double quotes reads
// without them; "0x" starts a hexadecimal number; a value that is not a
// number reads as 0; a negative one wraps, as it does on Windows. A file that
// begins with the UTF-16 byte-order mark is read as UTF-16, one that begins
// with the UTF-8 mark as text after the mark.
std::uint32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue, const std::string& path);

// Sets `key` in `section` to `value`. Every other byte of the file stays as it
// was, the file keeps its encoding (UTF-16, or its UTF-8 mark), and it is
// replaced atomically. False when it cannot be written.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path);

}  // namespace miren
