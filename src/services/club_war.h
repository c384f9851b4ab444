// The club-war schedule: the service document, its timestamps, and the
// countdown the club-war card shows. The card never reads the computer's
// date: it counts from the server's clock reading plus the system ticks that
// passed since the schedule arrived, so changing the clock changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/message_target.h"

namespace miren {

// Longest schedule document read, in bytes.
inline constexpr size_t kMaxClubWarBodyBytes = 4096;

// Handed to the window with kMsgClubWarSchedule.
struct ClubWarSchedule final : MessageRecord {
  bool hasNext = false;        // a future start time is known
  std::int64_t nextStart = 0;  // Unix epoch milliseconds, UTC
  std::int64_t serverNow = 0;  // the server's time when it answered, same units
};

// Reads "YYYY-MM-DDTHH:MM:SS[.fff]Z" (a blank may stand for the T) into Unix
// epoch milliseconds. Years 2020 to 2200; a second of 60 counts as 59; the
// fraction is an integer of up to three digits (".5" is 5 ms). No offsets.
bool ParseUtcTimestamp(const std::string& text, std::int64_t* milliseconds);
// The form ParseUtcTimestamp reads, always with milliseconds:
// "2025-06-01T13:00:00.000Z".
std::string FormatUtcTimestamp(std::int64_t milliseconds);

// Reads "now" (required, not null) and "nextAt" (required, may be null) from
// a body of 1 to 4096 bytes. A next start not later than "now" fails.
bool ParseClubWarSchedule(std::string_view body, ClubWarSchedule* schedule);

// What the window keeps for the club-war card; only the window thread
// touches it.
struct ClubWarState {
  std::string url;           // empty: the feature is off and the card is not drawn
  int fetchState = 0;        // 0 nothing received yet, 1 last fetch succeeded, 2 it failed
  bool haveData = false;     // set by the first successful fetch, never cleared
  ClubWarSchedule schedule;  // the last one received with success
  std::uint64_t receiptTick = 0;
  std::uint64_t fetchStartTick = 0;
  bool fetchRunning = false;
};

// The server's time now: its reading plus the ticks since the schedule came.
std::int64_t EstimatedServerTime(const ClubWarState& state, std::uint64_t tick);
// Milliseconds until the next start (zero or less once it has begun).
std::int64_t RemainingTime(const ClubWarState& state, std::uint64_t tick);

struct Countdown {
  std::uint32_t days = 0;
  std::uint32_t hours = 0;
  std::uint32_t minutes = 0;
  std::uint32_t seconds = 0;
};
// The four boxes for a remaining time above zero; partial seconds round up.
Countdown CountdownFor(std::int64_t remainingMilliseconds);

// The start as Western Indonesia Time (UTC+7, no daylight saving), e.g.
// "Sun 1 Jun, 20:00 WIB".
std::string FormatWibStartTime(std::int64_t startMilliseconds);

enum class ClubWarDisplay {
  kCountingDown,   // date line and four countdown boxes
  kStarting,       // "Club War is starting now"
  kNoneScheduled,  // "No Club War is scheduled"
  kUnavailable,    // "Schedule unavailable"
  kChecking,       // "Checking the schedule…"
};
ClubWarDisplay DisplayStateOf(const ClubWarState& state, std::uint64_t tick);
// The main text of every state but counting down (UTF-8).
std::string_view DisplayText(ClubWarDisplay display);
// The line under the date while counting down.
std::string_view CountdownSubtitle(const ClubWarState& state);

// The clock timer's early re-fetch: the start has passed and the last fetch
// began more than 30 s ago, or the last fetch failed more than 60 s ago.
bool ShouldStartEarlyFetch(const ClubWarState& state, std::uint64_t tick);

// Starts a worker for a URL that passes IsFeedUrlAllowed; true when it
// started. It posts one kMsgClubWarSchedule, always with a ClubWarSchedule:
// wParam 1 when the schedule was read, 0 when not.
bool StartClubWarFetch(std::shared_ptr<MessageTarget> target, const std::string& url);

// Bookkeeping of the window thread around one fetch.
void MarkClubWarFetchStarted(ClubWarState* state, std::uint64_t tick);
// Starts a fetch of the state's URL unless one runs or the URL is empty:
// marks it running at `tick` and clears the mark again when no worker could
// start, so a failed start never blocks later fetches. True when it started.
bool BeginClubWarFetch(ClubWarState* state, std::shared_ptr<MessageTarget> target,
                       std::uint64_t tick);
// Takes the result of kMsgClubWarSchedule; a failure keeps the last schedule.
void ApplyClubWarResult(ClubWarState* state, Message message, std::uint64_t tick);

}  // namespace miren
