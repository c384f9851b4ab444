// A download worker's share of the run's queue. On a far server each file
// costs a round trip before its first byte, so a worker sends for the next
// few files while it reads one: their requests travel together (as HTTP/2
// streams on one connection where the server offers it), and the run keeps
// more files on their way than it has workers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "patch/manifest.h"
#include "patch/run_state.h"
#include "platform/http.h"

namespace miren {

// Each step of this much round trip lets a worker keep one more file on its way.
inline constexpr std::uint32_t kRoundTripMsPerFileAhead = 10;
inline constexpr std::int32_t kMaxFilesInFlightPerWorker = 8;
// Across the run's workers: no more requests at once than the widest run of
// one request per worker makes.
inline constexpr std::int32_t kMaxFilesInFlight = 64;

// Files one worker keeps on their way, the one it reads included: 1 on a
// near server, one more per kRoundTripMsPerFileAhead of round trip, at most
// kMaxFilesInFlightPerWorker, and no more than the worker's share of
// kMaxFilesInFlight (never below 1). `roundTripMs` 0: not known yet. A file
// whose answer has wholly arrived is no longer on its way; a worker holds
// at most twice this many files it has not read yet.
std::int32_t FilesInFlightPerWorker(std::uint32_t roundTripMs, std::int32_t workers);

// A file whose first attempt is a plain GET of the whole file from the one
// server: small enough never to resume, with no chunk index and no copy on
// disk to build it from, and no mirrors to choose among.
bool CanSendAhead(const ManifestFile& entry, const PatchSharedState& shared);

// The files a worker has taken: the one to read next and those sent for.
class WorkerQueue {
 public:
  // `workers`: the worker threads of the phase, which share the in-flight budget.
  WorkerQueue(PatchSharedState& shared, platform::InternetSession& internet, std::int32_t workers);

  // The next file (an index into shared.needed) and, when it was sent
  // ahead, its request; then sends for more while the round trip calls for
  // them. False when the run's queue is empty. Files taken but not yet
  // read are dropped with the queue: they were never started.
  bool Next(std::int32_t* position, platform::SentHandle* sent);

 private:
  struct Taken {
    std::int32_t position = 0;
    platform::SentHandle sent;
  };
  bool TakeFromRun(std::int32_t* position);
  std::size_t OnTheirWay() const;
  void SendAhead();

  PatchSharedState& shared_;
  platform::InternetSession& internet_;
  std::int32_t workers_;
  std::deque<Taken> ahead_;
};

}  // namespace miren
