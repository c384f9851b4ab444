// One news item of the news panel: from the notice feed, or configured in
// the launcher's settings when the feed has delivered nothing.
#pragma once

#include <string>

namespace miren {

struct NoticeItem {
  std::u16string kind;   // "event", "maintenance", "warning" or "info" from the feed
  std::u16string title;  // never empty
  std::u16string body;
  std::string link;  // narrow; empty when there is none
};

}  // namespace miren
