#include "ui/main/open_link.h"

#include <string>

#include "common/url_policy.h"
#include "platform/desktop.h"

namespace miren {

bool OpenLink(std::string_view link) {
  if (!IsWebUrl(link)) return false;
  return platform::OpenInBrowser(std::string(link));
}

}  // namespace miren
