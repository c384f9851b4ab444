// Texts the toolkit prints: names from a manifest made safe for a terminal,
// and counts with their noun.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace miren::tools {

// `text` with every byte that could move the cursor, clear the screen or
// garble the line written as \xNN: C0 and C1 control characters, DEL and
// bytes that are not UTF-8. Other UTF-8 text stays as it is.
std::string Printable(std::string_view text);

// "cannot read PATH: <the system's reason>" for the failure just seen on
// this thread; the same for writing and for folders.
std::string CannotRead(std::string_view path);
std::string CannotWrite(std::string_view path);
std::string CannotReadFolder(std::string_view path);

// "1 file", "2 files", "0 files"; `plural` when adding "s" will not do.
std::string CountOf(std::uint64_t count, std::string_view singular, std::string_view plural = {});

}  // namespace miren::tools
