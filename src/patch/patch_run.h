// The patch run: checks every manifest file against the disk, downloads what
// differs with a pool of workers, saves the file cache and, after a fully
// successful run, records the version and prunes stale files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/failure_kind.h"
#include "common/message_target.h"
#include "patch/manifest.h"
#include "patch/patch_servers.h"
#include "patch/run_state.h"

namespace miren {

inline constexpr std::int32_t kMaxPatchWorkers = 64;
// The download phase posts at most one progress message per this interval.
inline constexpr std::uint32_t kProgressIntervalMs = 100;

// Record of kMsgPatchProgress.
struct PatchProgress final : MessageRecord {
  std::string name;              // manifest-relative path examined or downloaded
  std::int32_t index = 0;        // 1-based position in the current phase
  std::int32_t total = 0;        // files in the current phase
  std::uint64_t bytesDone = 0;   // 0 while checking
  std::uint64_t bytesTotal = 0;  // 0 while checking
  bool checking = false;
};

// Record of kMsgPatchFinished, or the caller's record of a headless run.
struct PatchResult final : MessageRecord {
  std::int32_t downloaded = 0;  // files downloaded and verified
  std::int32_t pruned = 0;      // files removed by the prune (0 unless the run succeeded)
  std::int32_t needed = 0;      // files found out of date (so far, on a cancel while checking)
  std::int32_t version = 0;     // the manifest version the run applied
  std::string error;            // empty on success
  FailureKind failure = FailureKind::kNone;  // the kind of `error`
  std::uint64_t bytesFetched = 0;            // bodies received for the needed files
  std::uint64_t bytesReused = 0;             // bytes of needed files taken from files on disk
};

// 1..kMaxPatchWorkers.
std::int32_t ClampWorkerCount(std::int32_t threads);

// Download threads a phase starts: no more than there are files to fetch.
std::int32_t DownloadThreadCount(std::int32_t workerCount, std::int32_t neededCount);

// Starts the run on its own thread and returns at once. The thread posts
// kMsgPatchFinished once and then signals the run-finished event; it keeps
// `window` alive until then. The window never starts a run while one is
// active.
// The run keeps `log`, when given, until it ends. `network` adds mirrors
// and a rate cap to baseUrl.
void StartPatchRun(std::shared_ptr<MessageTarget> window, std::string_view baseUrl,
                   std::string_view gameFolder, const PatchManifest& manifest, bool force,
                   std::int32_t threads, std::shared_ptr<Log> log = nullptr,
                   const PatchServerSettings& network = {});

// Asks the active run to stop and waits up to `timeoutMs` for it to end.
// True when no run is active any more.
bool CancelPatchRun(std::uint32_t timeoutMs);

// The same run on the calling thread. Only `progress`, when given, is posted
// to, and only progress messages; it must take posts from any thread. The
// run keeps the manifest for its length; a caller done with its own moves it in.
bool RunPatchHeadless(std::string_view baseUrl, std::string_view gameFolder, PatchManifest manifest,
                      bool force, std::int32_t threads, PatchResult* result,
                      MessageTarget* progress = nullptr, Log* log = nullptr,
                      const PatchServerSettings& network = {});

// The run itself, on the patch thread. It fails at once, touching nothing,
// when the file list contradicts itself ("bad manifest: " + path) or another
// run holds the game folder ("another update is running in this folder"),
// and before any download when the volume lacks room for the needed files
// ("not enough disk space: need X, free Y", DiskRoomNeeded).
bool RunPatch(const PatchRunContext& context, PatchResult* result);

// One download worker: takes files from the shared queue until it is empty,
// a file fails for good, or the run is aborted or cancelled.
void PatchWorker(PatchSharedState* shared);

// Posts a download-phase progress message unless one went out less than
// kProgressIntervalMs ago; of racing workers only one posts.
void ReportProgressThrottled(PatchSharedState& shared, const ManifestFile& entry);

// Posts one kMsgPatchProgress; nothing when `window` is null.
void PostPatchProgress(MessageTarget* window, std::string_view name, std::int32_t index,
                       std::int32_t total, std::uint64_t bytesDone, std::uint64_t bytesTotal,
                       bool checking);

}  // namespace miren
