// How a worker thread reports to the window that started it. A message owns
// its record: once Post succeeds the receiver owns it; when Post fails the
// record is destroyed before Post returns, on the sender's thread.
#pragma once

#include <cstdint>
#include <memory>

namespace miren {

// Message numbers in the application range, shared by senders and receivers.
inline constexpr std::uint32_t kAppMessageBase = 0x8000;
inline constexpr std::uint32_t kMsgServerProbe = kAppMessageBase + 1;
inline constexpr std::uint32_t kMsgDiscordWidget = kAppMessageBase + 2;
inline constexpr std::uint32_t kMsgManifestFetched = kAppMessageBase + 10;
inline constexpr std::uint32_t kMsgPatchProgress = kAppMessageBase + 11;
inline constexpr std::uint32_t kMsgPatchFinished = kAppMessageBase + 12;
inline constexpr std::uint32_t kMsgNoticeFeed = kAppMessageBase + 20;
inline constexpr std::uint32_t kMsgClubWarSchedule = kAppMessageBase + 30;
// With a BringToFrontRequest record: handled by the window itself, never by
// its handler; it restores and raises itself (a later start of the launcher
// asks for its window).
inline constexpr std::uint32_t kMsgBringToFront = kAppMessageBase + 40;

// Base of every record carried by a message.
struct MessageRecord {
  virtual ~MessageRecord() = default;
};

struct BringToFrontRequest final : MessageRecord {};

struct Message {
  std::uint32_t id = 0;
  std::uintptr_t wParam = 0;
  std::unique_ptr<MessageRecord> record;
};

class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  // Thread-safe. False when the message could not be delivered.
  virtual bool Post(Message message) = 0;
};

}  // namespace miren
