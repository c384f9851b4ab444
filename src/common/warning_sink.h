// Where a reader's warnings go: about a file it read, but not quite as
// written (a line too long for its buffer comes back in pieces). The reader
// goes on either way. The window shows each in a box captioned
// kWarningCaption; the headless modes and the tools log or print them. An
// empty sink drops them.
#pragma once

#include <functional>
#include <string>

namespace miren {

using WarningSink = std::function<void(const std::string& warning)>;

inline constexpr char kWarningCaption[] = "Warning !";

}  // namespace miren
