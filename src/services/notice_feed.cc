#include "services/notice_feed.h"

#include "common/unicode.h"
#include "common/url_policy.h"
#include "platform/http.h"
#include "platform/ui_language.h"
#include "platform/worker_thread.h"
#include "services/json_reader.h"

namespace miren {
namespace {

constexpr char16_t kEllipsis = 0x2026;

const JsonValue* FindString(const JsonValue& object, std::string_view key) {
  const JsonValue* value = FindMember(object, key);
  return value != nullptr && value->kind == JsonKind::kString ? value : nullptr;
}

std::u16string LowerAsciiLetters(std::u16string text) {
  for (char16_t& unit : text) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  }
  return text;
}

std::u16string KindOf(const JsonValue& item) {
  const JsonValue* level = FindString(item, "level");
  std::u16string kind = level != nullptr ? LowerAsciiLetters(level->text) : std::u16string();
  if (kind == u"event" || kind == u"maintenance" || kind == u"warning") return kind;
  return u"info";
}

std::string LinkOf(const JsonValue& item) {
  const JsonValue* link = FindString(item, "link");
  if (link == nullptr || link->text.size() > kMaxNoticeLinkUnits) return {};
  std::string narrow = Utf16ToUtf8(link->text);
  return IsFeedLinkAllowed(narrow) ? narrow : std::string();
}

// Reads one element of "items"; false when it is not usable.
bool ReadItem(const JsonValue& element, std::string_view translationCode, NoticeItem* item) {
  if (element.kind != JsonKind::kObject) return false;
  const JsonValue* title = FindMember(element, "title");
  const JsonValue* body = FindMember(element, "body");
  const JsonValue* translations = FindMember(element, "translations");
  if (!translationCode.empty() && translations != nullptr) {
    const JsonValue* translation = FindMember(*translations, translationCode);
    if (translation != nullptr && translation->kind == JsonKind::kObject) {
      const JsonValue* translatedTitle = FindString(*translation, "title");
      if (translatedTitle != nullptr && !translatedTitle->text.empty()) {
        title = translatedTitle;
        if (const JsonValue* translatedBody = FindMember(*translation, "body")) {
          body = translatedBody;
        }
      }
    }
  }
  if (title == nullptr || title->kind != JsonKind::kString) return false;
  item->title = CleanNoticeText(title->text, kNoticeTitleLimit);
  if (item->title.empty()) return false;
  if (body != nullptr && body->kind == JsonKind::kArray && !body->items.empty() &&
      body->items.front().kind == JsonKind::kString) {
    item->body = CleanNoticeText(body->items.front().text, kNoticeBodyLimit);
  }
  item->kind = KindOf(element);
  item->link = LinkOf(element);
  return true;
}

// The feed has its own request settings: short time-outs, a JSON Accept
// header, status exactly 200 and a small body cap. The receive time-out also
// bounds a request that cannot be sent: it counts from the start of the
// request until something arrives.
bool FetchNoticeDocument(const std::string& url, std::uint32_t timeoutMs, std::string* body) {
  platform::InternetOptions options;
  options.connectTimeoutMs = timeoutMs;
  options.receiveTimeoutMs = timeoutMs;
  options.extraHeaders = {"Accept: application/json"};
  platform::InternetHandle internet = platform::OpenInternetHandle(options);
  if (!internet) return false;
  std::uint32_t systemError = 0;
  platform::RequestHandle request = internet->OpenUrl(url, &systemError);
  if (!request) return false;
  std::uint32_t status = 0;
  if (!request->QueryStatusCode(&status) || status != 200) return false;
  char chunk[kNoticeChunkBytes];
  for (;;) {
    size_t got = 0;
    // A broken transfer ends the reading; what arrived is still parsed.
    if (!request->Read(chunk, sizeof chunk, &got) || got == 0) break;
    if (body->size() + got > kMaxNoticeBodyBytes) return false;
    body->append(chunk, got);
  }
  return true;
}

}  // namespace

std::string_view TranslationCodeFor(std::uint16_t language) {
  switch (language & 0x3FF) {
    case platform::kLanguageIndonesian:
      return "id";
    case platform::kLanguageMalay:
      return "ms";
    case platform::kLanguageFilipino:
      return "fil";
    default:
      return {};
  }
}

std::u16string CleanNoticeText(std::u16string_view text, size_t limit) {
  std::u16string clean(text);
  for (char16_t& unit : clean) {
    if (unit < 32) unit = u' ';
  }
  const size_t first = clean.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  clean = clean.substr(first, clean.find_last_not_of(u' ') - first + 1);
  if (clean.size() > limit && limit > 0) {
    clean.resize(limit - 1);
    clean.push_back(kEllipsis);
  }
  return clean;
}

bool ParseNoticeFeed(std::string_view bytes, std::string_view translationCode,
                     std::vector<NoticeItem>* list) {
  list->clear();
  JsonValue root;
  if (!ParseJsonDocument(bytes, &root) || root.kind != JsonKind::kObject) return false;
  const JsonValue* items = FindMember(root, "items");
  if (items == nullptr || items->kind != JsonKind::kArray) return false;
  for (const JsonValue& element : items->items) {
    if (list->size() >= kMaxFeedNotices) break;
    NoticeItem item;
    if (ReadItem(element, translationCode, &item)) list->push_back(std::move(item));
  }
  return true;
}

bool ParseNoticeFeed(std::string_view bytes, std::vector<NoticeItem>* list) {
  return ParseNoticeFeed(bytes, TranslationCodeFor(platform::UserInterfaceLanguage()), list);
}

bool StartNoticeFetch(std::shared_ptr<MessageTarget> target, const std::string& url,
                      std::uint32_t timeoutMs) {
  if (!IsFeedUrlAllowed(url)) return false;
  return platform::StartWorkerThread([target = std::move(target), url, timeoutMs] {
    auto list = std::make_unique<NoticeList>();
    std::string body;
    if (FetchNoticeDocument(url, timeoutMs, &body) && ParseNoticeFeed(body, &list->items)) {
      target->Post(Message{kMsgNoticeFeed, 1, std::move(list)});
    } else {
      target->Post(Message{kMsgNoticeFeed, 0, nullptr});
    }
  });
}

}  // namespace miren
