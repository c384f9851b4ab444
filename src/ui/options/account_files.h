// The game's per-account play settings ("*.gameopt" files). Only lines of the
// form LF, key, TAB, decimal value are read or changed; every other byte of a
// file stays as the game wrote it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace miren {

// How much of an account file is read.
constexpr std::uint64_t kAccountFileReadLimit = 1048576;

// Position just after the TAB of LF + key + TAB, or -1. A key on the very
// first line has no LF before it and is therefore not found.
std::int64_t FindAccountValue(std::string_view text, std::string_view key);

// Replaces the value of `key` (up to the next CR or LF, or the end) with the
// decimal text of `value`. False when the key is missing (it is never added)
// or already has exactly that text.
bool ReplaceAccountValue(std::string* text, std::string_view key, std::int32_t value);

// The value at `position` as the C library's atol reads it, as a switch:
// true when it is non-zero.
bool AccountValueIsSet(std::string_view text, std::int64_t position);

struct AccountFileList {
  std::vector<std::string> paths;  // every account file, in the folder's order
  std::string newest;              // the latest written one; empty when none
};

// Lists the account files of a folder (a native path ending in its
// separator). The newest is the first one found with the latest write time.
AccountFileList FindAccountFiles(const std::string& folder);

}  // namespace miren
