// ParseNoticeFeed over arbitrary bytes: no crash, and every item it keeps is
// one the news panel can show as it is.
#include <cstdint>
#include <string_view>

#include "common/url_policy.h"
#include "fuzz/fuzz_support.h"
#include "services/notice_feed.h"

namespace {

using miren::fuzz::Check;

void CheckText(const std::u16string& text, size_t limit) {
  Check(text.size() <= limit);
  for (char16_t unit : text) Check(unit >= 32);
  if (!text.empty()) Check(text.front() != u' ' && text.back() != u' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<miren::NoticeItem> list;
  if (!miren::ParseNoticeFeed(bytes, "id", &list)) {
    Check(list.empty());
    return 0;
  }
  Check(list.size() <= miren::kMaxFeedNotices);
  for (const miren::NoticeItem& item : list) {
    Check(!item.title.empty());
    CheckText(item.title, miren::kNoticeTitleLimit);
    CheckText(item.body, miren::kNoticeBodyLimit);
    Check(item.kind == u"event" || item.kind == u"maintenance" || item.kind == u"warning" ||
          item.kind == u"info");
    Check(item.link.empty() || miren::IsFeedLinkAllowed(item.link));
  }
  return 0;
}
