// New files written whole before anyone may see them under their final name:
// a publisher writes beside the final name with these and renames after.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace miren::platform {

using CopyBlock = std::function<void(std::string_view bytes)>;

// Copies the regular file `from` into a new file `to`, which must not exist
// yet (nothing is ever overwritten), handing every block to `onBlock` as it
// goes, and flushes the copy to the disk. `to` gets the permissions of
// `from`. On false *error reads "cannot read FROM: reason" or "cannot write
// TO: reason" and nothing is left at `to`.
bool CopyToNewFile(const std::string& from, const std::string& to, const CopyBlock& onBlock,
                   std::string* error);

// Writes `contents` into a new file `to` (never overwriting one) and flushes
// it to the disk; the same errors and guarantees.
bool WriteNewFile(const std::string& to, std::string_view contents, std::string* error);

}  // namespace miren::platform
