#include "platform/http.h"

namespace miren::platform {

// libcurl's numbers stand alone in the messages, as they always have; the
// README lists the common ones.
std::string HttpErrorWords(std::uint32_t) { return {}; }

}  // namespace miren::platform
