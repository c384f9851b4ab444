// Names no Windows folder can hold: the reserved device names (with any
// extension) and names that end in a dot or a blank, which Windows strips.
#pragma once

#include <string>
#include <string_view>

namespace miren {

// The first name of the '\'-separated relative path that Windows cannot
// hold, or an empty text when it can hold every one.
std::string FindWindowsForbiddenName(std::string_view relativePath);

}  // namespace miren
