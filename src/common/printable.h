// Text from outside (a manifest, a folder listing) made safe to show on a
// terminal or to write into a report that people and scripts read.
#pragma once

#include <string>
#include <string_view>

namespace miren {

// `text` with every byte that could move the cursor, clear the screen or
// garble the line written as \xNN: C0 and C1 control characters, DEL and
// bytes that are not UTF-8. Other UTF-8 text stays as it is.
std::string Printable(std::string_view text);

}  // namespace miren
