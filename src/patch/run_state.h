// State of one patch run that its threads share: the run's inputs, the queue
// of needed files, the counters and the first error of the download phase.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/failure_kind.h"
#include "common/log.h"
#include "common/message_target.h"
#include "common/rate_budget.h"
#include "patch/local_state.h"
#include "patch/manifest.h"
#include "platform/http.h"

namespace miren {

// The process-wide cancel flag: 1 asks every patch thread to stop. Cleared
// when a run starts, set by the cancel operation; read without a lock.
std::atomic<std::int32_t>& PatchCancelFlag();
bool PatchCancelRequested();

struct PatchRunContext {
  MessageTarget* window = nullptr;  // null in headless runs
  std::string baseUrl;
  // "[Patch] Mirrors": more base URLs holding the same release, tried in
  // order after baseUrl.
  std::vector<std::string> mirrors;
  // "[Patch] MaxKBps": the budget every transfer of the run spends; null: no cap.
  std::shared_ptr<RateBudget> rate;
  std::string gameFolder;  // native path ending in its separator
  PatchManifest manifest;
  bool force = false;
  bool delta = true;              // "[Patch] Delta": use chunk indexes the manifest names
  std::int32_t workerCount = 1;   // already clamped to 1..64
  std::int32_t checkThreads = 1;  // threads deciding files in the check phase
  // The support log (null: nothing is logged), kept alive by the run: a run
  // abandoned when the launcher closes may still write to it.
  std::shared_ptr<Log> log;
};

// The HTTP session settings of the run's transfers: its cancel flag and rate budget.
platform::InternetOptions RunInternetOptions(const PatchRunContext& run);

struct PatchSharedState;
struct LocalSources;
class PartRecord;
class PatchServers;

// Called after every chunk a download writes and after every verified file.
using PatchProgressReport = void (*)(PatchSharedState& shared, const ManifestFile& entry);

// Lives on the patch thread for the download phase; every worker gets its
// address. The patch thread waits for all workers before it goes away.
struct PatchSharedState {
  const PatchRunContext* run = nullptr;
  const std::vector<std::size_t>* needed = nullptr;  // indexes into manifest.files
  FileCache* cache = nullptr;                        // guarded by lock
  std::mutex lock;                                   // guards *cache and firstError
  std::atomic<std::int32_t> nextIndex{0};
  std::atomic<std::int32_t> filesDone{0};
  std::atomic<std::int32_t> abort{0};
  // Bytes of the needed files produced so far (received, reused or copied);
  // never goes back, a retried file counts only beyond what it reached.
  std::atomic<std::uint64_t> bytesDone{0};
  std::atomic<std::uint64_t> bytesFetched{0};  // bodies received from the server
  std::atomic<std::uint64_t> bytesReused{0};   // bytes of new files taken from local files
  const LocalSources* sources = nullptr;       // chunk indexes and local copies; none: neither
  std::atomic<std::uint32_t> lastProgressTick{0};
  std::uint64_t bytesTotal = 0;
  std::string firstError;                           // guarded by lock
  FailureKind firstErrorKind = FailureKind::kNone;  // guarded by lock
  PatchProgressReport reportProgress = nullptr;     // none: nothing is reported
  PartRecord* parts = nullptr;                      // none: ".part" files are not recorded
  PatchServers* servers = nullptr;                  // none: run->baseUrl alone
};

}  // namespace miren
