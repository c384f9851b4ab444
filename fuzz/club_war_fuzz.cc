// ParseClubWarSchedule over arbitrary bytes: no crash, and an accepted
// schedule always lies in the accepted years with its start after "now".
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "services/club_war.h"

namespace {

using miren::fuzz::Check;

constexpr std::int64_t k2020 = 1577836800000;     // 2020-01-01T00:00:00Z
constexpr std::int64_t kEnd2200 = 7289654400000;  // 2201-01-01T00:00:00Z

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  miren::ClubWarSchedule schedule;
  if (!miren::ParseClubWarSchedule(std::string_view(reinterpret_cast<const char*>(data), size),
                                   &schedule)) {
    return 0;
  }
  Check(size >= 1 && size <= miren::kMaxClubWarBodyBytes);
  Check(schedule.serverNow >= k2020 && schedule.serverNow < kEnd2200);
  if (schedule.hasNext) {
    Check(schedule.nextStart > schedule.serverNow && schedule.nextStart < kEnd2200);
    Check(!miren::FormatWibStartTime(schedule.nextStart).empty());
  }
  return 0;
}
