#include "patch/request_lookahead.h"

#include <algorithm>

#include "patch/local_sources.h"
#include "patch/patch_servers.h"
#include "patch/resume_record.h"

namespace miren {

std::int32_t FilesInFlightPerWorker(std::uint32_t roundTripMs, std::int32_t workers) {
  const std::int64_t wanted = std::min<std::int64_t>(1 + roundTripMs / kRoundTripMsPerFileAhead,
                                                     kMaxFilesInFlightPerWorker);
  const std::int64_t share = kMaxFilesInFlight / std::max<std::int32_t>(workers, 1);
  return static_cast<std::int32_t>(std::max<std::int64_t>(1, std::min(wanted, share)));
}

bool CanSendAhead(const ManifestFile& entry, const PatchSharedState& shared) {
  if (entry.size >= kResumeMinBytes) return false;
  // With mirrors, which server a file comes from is decided when it is read.
  if (shared.servers != nullptr && shared.servers->size() > 1) return false;
  if (shared.sources == nullptr) return true;
  return !shared.sources->deltas.contains(entry.path) &&
         !shared.sources->copies.contains(entry.md5.str());
}

WorkerQueue::WorkerQueue(PatchSharedState& shared, platform::InternetSession& internet,
                         std::int32_t workers)
    : shared_(shared), internet_(internet), workers_(workers) {}

bool WorkerQueue::TakeFromRun(std::int32_t* position) {
  const std::int32_t k = shared_.nextIndex.fetch_add(1);
  if (k >= static_cast<std::int32_t>(shared_.needed->size())) return false;
  *position = k;
  return true;
}

bool WorkerQueue::Next(std::int32_t* position, platform::SentHandle* sent) {
  if (!ahead_.empty()) {
    *position = ahead_.front().position;
    *sent = std::move(ahead_.front().sent);
    ahead_.pop_front();
  } else {
    sent->reset();
    if (!TakeFromRun(position)) return false;
  }
  SendAhead();
  return true;
}

std::size_t WorkerQueue::OnTheirWay() const {
  return static_cast<std::size_t>(std::count_if(
      ahead_.begin(), ahead_.end(), [](const Taken& t) { return t.sent && !t.sent->Finished(); }));
}

void WorkerQueue::SendAhead() {
  const auto inFlight =
      static_cast<std::size_t>(FilesInFlightPerWorker(internet_.RoundTripMs(), workers_));
  // Answers that arrived while the worker wrote files free their places;
  // the bound on files held keeps their buffers few.
  while (OnTheirWay() + 1 < inFlight && ahead_.size() + 1 < 2 * inFlight) {
    if (shared_.abort.load() != 0 || PatchCancelRequested()) return;
    Taken taken;
    if (!TakeFromRun(&taken.position)) return;
    const ManifestFile& entry = shared_.run->manifest.files[(*shared_.needed)[taken.position]];
    if (CanSendAhead(entry, shared_)) {
      // The same request the file's first attempt would make.
      taken.sent = internet_.SendUrl(platform::BuildFileUrl(shared_.run->baseUrl, entry.path),
                                     platform::RequestOptions{});
    }
    ahead_.push_back(std::move(taken));
  }
}

}  // namespace miren
