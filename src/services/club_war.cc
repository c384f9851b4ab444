#include "services/club_war.h"

#include <cstdio>

#include "common/url_policy.h"
#include "platform/http.h"
#include "platform/worker_thread.h"
#include "services/json_scanners.h"

namespace miren {
namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
constexpr std::int64_t kWibOffsetMilliseconds = 7 * 3'600'000;

constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = static_cast<int>(year - era * 400);
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  int year;
  int month;
  int day;
};

CivilDate CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int dayOfEra = static_cast<int>(days - era * 146097);
  const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const int month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  const int year = static_cast<int>(yearOfEra + era * 400) + (month <= 2);
  return {year, month, day};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && a < 0); }

}  // namespace

bool ParseUtcTimestamp(const std::string& text, std::int64_t* milliseconds) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0;
  char separator = 0;
  const int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d.%3d", &year, &month, &day,
                                 &separator, &hour, &minute, &second, &fraction);
  if (fields < 7) return false;
  if (separator != 'T' && separator != ' ') return false;
  if (text.empty() || text.back() != 'Z') return false;
  if (year < 2020 || year > 2200 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) {
    return false;
  }
  if (second == 60) second = 59;
  if (fields < 8) fraction = 0;
  if (fraction < 0) return false;  // "%3d" also takes a sign
  if (day > DaysInMonth(year, month)) return false;
  *milliseconds = DaysFromCivil(year, month, day) * kMillisecondsPerDay +
                  ((hour * 60 + minute) * 60 + second) * std::int64_t{1000} + fraction;
  return true;
}

std::string FormatUtcTimestamp(std::int64_t milliseconds) {
  const std::int64_t days = FloorDiv(milliseconds, kMillisecondsPerDay);
  const std::int64_t rest = milliseconds - days * kMillisecondsPerDay;
  const CivilDate date = CivilFromDays(days);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year, date.month,
                date.day, static_cast<int>(rest / 3600000), static_cast<int>(rest / 60000 % 60),
                static_cast<int>(rest / 1000 % 60), static_cast<int>(rest % 1000));
  return text;
}

bool ParseClubWarSchedule(std::string_view body, ClubWarSchedule* schedule) {
  if (body.empty() || body.size() > kMaxClubWarBodyBytes) return false;
  std::string value;
  bool isNull = false;
  if (!FindStringField(body, "now", &value, &isNull) || isNull) return false;
  if (!ParseUtcTimestamp(value, &schedule->serverNow)) return false;
  if (!FindStringField(body, "nextAt", &value, &isNull)) return false;
  if (isNull) return true;
  if (!ParseUtcTimestamp(value, &schedule->nextStart)) return false;
  if (schedule->nextStart <= schedule->serverNow) return false;
  schedule->hasNext = true;
  return true;
}

std::int64_t EstimatedServerTime(const ClubWarState& state, std::uint64_t tick) {
  return state.schedule.serverNow + static_cast<std::int64_t>(tick - state.receiptTick);
}

std::int64_t RemainingTime(const ClubWarState& state, std::uint64_t tick) {
  return state.schedule.nextStart - EstimatedServerTime(state, tick);
}

Countdown CountdownFor(std::int64_t remainingMilliseconds) {
  Countdown countdown;
  if (remainingMilliseconds <= 0) return countdown;
  const std::int64_t totalSeconds = (remainingMilliseconds + 999) / 1000;
  countdown.days = static_cast<std::uint32_t>((remainingMilliseconds + 999) / kMillisecondsPerDay);
  countdown.hours = static_cast<std::uint32_t>((totalSeconds % 86400) / 3600);
  countdown.minutes = static_cast<std::uint32_t>((totalSeconds % 3600) / 60);
  countdown.seconds = static_cast<std::uint32_t>(totalSeconds % 60);
  return countdown;
}

std::string FormatWibStartTime(std::int64_t startMilliseconds) {
  const std::int64_t local = startMilliseconds + kWibOffsetMilliseconds;
  const std::int64_t days = FloorDiv(local, kMillisecondsPerDay);
  const std::int64_t minuteOfDay = (local - days * kMillisecondsPerDay) / 60'000;
  const CivilDate date = CivilFromDays(days);
  const int weekday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
  char line[64];
  std::snprintf(line, sizeof line, "%s %d %s, %02d:%02d WIB", kWeekdays[weekday], date.day,
                kMonths[date.month - 1], static_cast<int>(minuteOfDay / 60),
                static_cast<int>(minuteOfDay % 60));
  return line;
}

ClubWarDisplay DisplayStateOf(const ClubWarState& state, std::uint64_t tick) {
  if (state.haveData && state.schedule.hasNext) {
    return RemainingTime(state, tick) > 0 ? ClubWarDisplay::kCountingDown
                                          : ClubWarDisplay::kStarting;
  }
  if (state.haveData) return ClubWarDisplay::kNoneScheduled;
  if (state.fetchState == 2) return ClubWarDisplay::kUnavailable;
  return ClubWarDisplay::kChecking;
}

std::string_view DisplayText(ClubWarDisplay display) {
  switch (display) {
    case ClubWarDisplay::kStarting:
      return "Club War is starting now";
    case ClubWarDisplay::kNoneScheduled:
      return "No Club War is scheduled";
    case ClubWarDisplay::kUnavailable:
      return "Schedule unavailable";
    case ClubWarDisplay::kChecking:
      return "Checking the schedule\xE2\x80\xA6";
    case ClubWarDisplay::kCountingDown:
      break;
  }
  return {};
}

std::string_view CountdownSubtitle(const ClubWarState& state) {
  return state.fetchState == 2 ? "Last known schedule" : "Trading Hole";
}

bool ShouldStartEarlyFetch(const ClubWarState& state, std::uint64_t tick) {
  if (state.url.empty() || state.fetchRunning) return false;
  const std::uint64_t sinceFetchStart = tick - state.fetchStartTick;
  if (state.haveData && state.schedule.hasNext &&
      EstimatedServerTime(state, tick) >= state.schedule.nextStart && sinceFetchStart > 30'000) {
    return true;
  }
  return state.fetchState == 2 && sinceFetchStart > 60'000;
}

bool StartClubWarFetch(std::shared_ptr<MessageTarget> target, const std::string& url) {
  if (!IsFeedUrlAllowed(url)) return false;
  return platform::StartWorkerThread([target = std::move(target), url] {
    auto schedule = std::make_unique<ClubWarSchedule>();
    std::string body;
    std::string error;  // the window shows no reason
    const bool read =
        platform::HttpGetToString(url, &body, &error) && ParseClubWarSchedule(body, schedule.get());
    target->Post(Message{kMsgClubWarSchedule, read ? 1u : 0u, std::move(schedule)});
  });
}

void MarkClubWarFetchStarted(ClubWarState* state, std::uint64_t tick) {
  state->fetchRunning = true;
  state->fetchStartTick = tick;
}

bool BeginClubWarFetch(ClubWarState* state, std::shared_ptr<MessageTarget> target,
                       std::uint64_t tick) {
  if (state->fetchRunning || state->url.empty()) return false;
  MarkClubWarFetchStarted(state, tick);
  if (StartClubWarFetch(std::move(target), state->url)) return true;
  state->fetchRunning = false;
  return false;
}

void ApplyClubWarResult(ClubWarState* state, Message message, std::uint64_t tick) {
  state->fetchRunning = false;
  const auto* schedule = dynamic_cast<const ClubWarSchedule*>(message.record.get());
  if (message.wParam != 0 && schedule != nullptr) {
    state->schedule.hasNext = schedule->hasNext;
    state->schedule.nextStart = schedule->nextStart;
    state->schedule.serverNow = schedule->serverNow;
    state->receiptTick = tick;
    state->haveData = true;
    state->fetchState = 1;
  } else {
    state->fetchState = 2;
  }
}

}  // namespace miren
