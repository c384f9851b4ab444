// Opening a link in the user's browser.
#pragma once

#include <string_view>

namespace miren {

// Only a web URL (IsWebUrl) is opened, as stored; anything else, an empty
// link included, does nothing. True when the link was handed to the desktop;
// what the browser then does is not known.
bool OpenLink(std::string_view link);

}  // namespace miren
