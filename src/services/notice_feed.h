// The notice feed: short news items from the project's web server for the
// news panel. A worker downloads one JSON document, keeps at most three
// usable items in the user's interface language, cleans their texts and
// hands them to the window with kMsgNoticeFeed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_target.h"
#include "common/notice_item.h"

namespace miren {

inline constexpr size_t kMaxFeedNotices = 3;
inline constexpr size_t kMaxNoticeBodyBytes = 65536;
inline constexpr size_t kNoticeTitleLimit = 80;  // UTF-16 units, "…" included
inline constexpr size_t kNoticeBodyLimit = 300;
inline constexpr size_t kMaxNoticeLinkUnits = 511;
inline constexpr std::uint32_t kNoticeTimeoutMs = 4000;  // connect, receive (and so send)
inline constexpr size_t kNoticeChunkBytes = 4096;

// Handed to the window with kMsgNoticeFeed (wParam 1) on success.
struct NoticeList final : MessageRecord {
  std::vector<NoticeItem> items;
};

// "id", "ms" or "fil" for an Indonesian, Malay or Filipino interface (the
// low 10 bits of a language identifier); empty for every other language.
std::string_view TranslationCodeFor(std::uint16_t language);

// Control characters become blanks, blanks at both ends go, and a text longer
// than `limit` UTF-16 units keeps limit - 1 of them and ends in "…".
std::u16string CleanNoticeText(std::u16string_view text, size_t limit);

// Reads a feed document into at most three items, using the translation for
// `translationCode` (may be empty) where one exists. False for invalid JSON,
// a root that is not an object and a missing or non-array "items"; an empty
// list is a success.
bool ParseNoticeFeed(std::string_view bytes, std::string_view translationCode,
                     std::vector<NoticeItem>* list);
// The same in the language of the user's interface.
bool ParseNoticeFeed(std::string_view bytes, std::vector<NoticeItem>* list);

// Starts a worker for a URL that passes IsFeedUrlAllowed; true when it
// started. It posts one kMsgNoticeFeed: wParam 1 with a NoticeList, or
// wParam 0 with no record. Fetches may overlap; each posts its own result.
// `timeoutMs` bounds the connect and each wait for bytes.
bool StartNoticeFetch(std::shared_ptr<MessageTarget> target, const std::string& url,
                      std::uint32_t timeoutMs = kNoticeTimeoutMs);

}  // namespace miren
