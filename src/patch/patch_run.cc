#include "patch/patch_run.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "patch/check_phase.h"
#include "patch/disk_room.h"
#include "patch/download.h"
#include "patch/folder_lock.h"
#include "patch/local_sources.h"
#include "patch/local_state.h"
#include "patch/manifest_rules.h"
#include "patch/part_record.h"
#include "patch/patch_servers.h"
#include "patch/prune.h"
#include "patch/request_lookahead.h"
#include "patch/run_cancel.h"
#include "patch/run_finished_event.h"
#include "platform/clock.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/paths.h"
#include "platform/system_error.h"
#include "platform/system_info.h"

namespace miren {
namespace {

// The stop request of the run StartPatchRun started last: the one piece of
// patch state the process shares, so that CancelPatchRun reaches a run on
// its detached thread. Nothing below the two reads it.
std::mutex activeRunLock;
std::shared_ptr<RunCancel> activeRunCancel;  // guarded by activeRunLock

// Runs the workers; returns the files downloaded and verified, and the first
// error the phase recorded.
std::int32_t DownloadNeededFiles(const PatchRunContext& context, ManifestFileIndexes* needed,
                                 std::uint64_t bytesTotal, FileCache* cache, Failure* firstError,
                                 PatchResult* result) {
  const ManifestFileList& files = context.manifest.files;
  // Largest first, so the longest transfers start early; equal sizes keep
  // manifest order (the entry numbers decide, so no sort buffer is needed).
  std::sort(needed->begin(), needed->end(), [&](std::uint32_t a, std::uint32_t b) {
    const std::uint64_t sizeA = files.Size(a);
    const std::uint64_t sizeB = files.Size(b);
    return sizeA != sizeB ? sizeA > sizeB : a < b;
  });
  const auto count = static_cast<std::int32_t>(needed->size());

  PatchSharedState shared;
  shared.run = &context;
  shared.needed = needed;
  shared.cache = cache;
  shared.bytesTotal = bytesTotal;
  shared.reportProgress = ReportProgressThrottled;
  const LocalSources sources = FindLocalSources(context, *cache, *needed);
  shared.sources = &sources;
  PartRecord parts(context.gameFolder);
  shared.parts = &parts;
  std::vector<std::string> urls = {context.baseUrl};
  urls.insert(urls.end(), context.mirrors.begin(), context.mirrors.end());
  PatchServers servers(std::move(urls));
  shared.servers = &servers;

  PostPatchProgress(context.window, files.Path((*needed)[0]), 1, count, 0, bytesTotal,
                    /*checking=*/false);
  // The opening message counts for the throttle, so no two messages of the
  // phase come closer than its interval.
  shared.lastProgressTick.store(platform::TickCount32());

  const std::int32_t threadCount = DownloadThreadCount(context.workerCount, count);
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(threadCount));
  for (std::int32_t i = 0; i < threadCount; ++i) {
    try {
      workers.emplace_back(PatchWorker, &shared);
    } catch (const std::system_error&) {
      // The system refused another thread; the ones that started share the queue.
    }
  }
  if (workers.empty()) {
    PatchWorker(&shared);
  } else {
    for (std::thread& worker : workers) worker.join();
  }

  firstError->text = shared.firstError;
  firstError->kind = shared.firstErrorKind;
  result->bytesFetched = shared.bytesFetched.load();
  result->bytesReused = shared.bytesReused.load();
  return shared.filesDone.load();
}

// The check and download phases with the file cache, saved in every case.
// The cache and the needed list are gone before the prune, which holds a
// list of the manifest's paths of its own.
bool UpdateFiles(const PatchRunContext& context, PatchResult* result) {
  // Keyed through the manifest: its paths are not held a second time.
  FileCache cache(&context.manifest.files);
  LoadFileCache(context.gameFolder, &cache);

  CheckOutcome check = CheckManifestFiles(context, &cache);
  result->needed = static_cast<std::int32_t>(check.needed.size());
  LogLine(context.log.get(), "check: " + std::to_string(result->needed) + " of " +
                                 std::to_string(context.manifest.files.size()) + " files needed, " +
                                 std::to_string(check.bytesTotal) + " bytes" +
                                 (check.cancelled ? " (cancelled)" : ""));
  bool success = true;
  if (check.cancelled) {
    result->error = kCancelledText;
    result->failure = FailureKind::kCancelled;
    success = false;
  } else if (!check.needed.empty() &&
             !CheckDiskRoom(context, check.needed,
                            DownloadThreadCount(context.workerCount, result->needed),
                            &result->error)) {
    // Nothing is downloaded: the player frees room first.
    result->failure = FailureKind::kDiskFull;
    LogLine(context.log.get(), result->error);
    success = false;
  } else if (!check.needed.empty()) {
    Failure firstError;
    result->downloaded =
        DownloadNeededFiles(context, &check.needed, check.bytesTotal, &cache, &firstError, result);
    if (result->downloaded != result->needed) {
      const bool recorded = !firstError.text.empty();
      result->error = recorded ? firstError.text : kCancelledText;
      result->failure = recorded ? firstError.kind : FailureKind::kCancelled;
      success = false;
    }
  }

  SaveFileCache(context.gameFolder, context.manifest.files, cache);
  return success;
}

// The inputs of one run; also lets the HTTP layer open a connection per worker.
PatchRunContext PrepareRunContext(MessageTarget* window, std::string_view baseUrl,
                                  std::string_view gameFolder, PatchManifest manifest, bool force,
                                  std::int32_t threads, std::shared_ptr<Log> log,
                                  const PatchServerSettings& network) {
  PatchRunContext context;
  context.mirrors = network.mirrors;
  if (network.maxKBps > 0) {
    context.rate = std::make_shared<RateBudget>(std::uint64_t{network.maxKBps} * 1024);
  }
  context.log = std::move(log);
  context.window = window;
  context.baseUrl = std::string(baseUrl);
  context.gameFolder = std::string(gameFolder);
  context.manifest = std::move(manifest);
  context.force = force;
  context.delta = network.delta;
  context.workerCount = ClampWorkerCount(threads);
  context.checkThreads = CheckThreadCount(platform::ProcessorCount());
  platform::SetMaxConnectionsPerServer(std::max(context.workerCount, 2));
  return context;
}

// The thread of an asynchronous run; `window` stays alive until it ends.
void PatchThread(std::shared_ptr<MessageTarget> window, std::unique_ptr<PatchRunContext> context) {
  auto result = std::make_unique<PatchResult>();
  const bool ok = RunPatch(*context, result.get());
  if (window) {
    Message message;
    message.id = kMsgPatchFinished;
    message.wParam = ok ? 1 : 0;
    message.record = std::move(result);
    window->Post(std::move(message));  // a refused record is destroyed by Post
  }
  context.reset();
  window.reset();
  PatchRunFinishedEvent().Set();
}

}  // namespace

std::int32_t ClampWorkerCount(std::int32_t threads) {
  return std::clamp(threads, 1, kMaxPatchWorkers);
}

std::int32_t DownloadThreadCount(std::int32_t workerCount, std::int32_t neededCount) {
  return std::min(workerCount, neededCount);
}

void PostPatchProgress(MessageTarget* window, std::string_view name, std::int32_t index,
                       std::int32_t total, std::uint64_t bytesDone, std::uint64_t bytesTotal,
                       bool checking) {
  if (window == nullptr) return;
  auto progress = std::make_unique<PatchProgress>();
  progress->name = std::string(name);
  progress->index = index;
  progress->total = total;
  progress->bytesDone = bytesDone;
  progress->bytesTotal = bytesTotal;
  progress->checking = checking;
  Message message;
  message.id = kMsgPatchProgress;
  message.record = std::move(progress);
  window->Post(std::move(message));  // a refused record is destroyed by Post
}

void ReportProgressThrottled(PatchSharedState& shared, const ManifestFile& entry) {
  const std::uint32_t now = platform::TickCount32();
  std::uint32_t last = shared.lastProgressTick.load();
  if (now - last < kProgressIntervalMs) return;
  // Only the worker that claims the tick posts.
  if (!shared.lastProgressTick.compare_exchange_strong(last, now)) return;
  const auto count = static_cast<std::int32_t>(shared.needed->size());
  const std::int32_t index = std::min(shared.filesDone.load() + 1, count);
  PostPatchProgress(shared.run->window, entry.path, index, count, shared.bytesDone.load(),
                    shared.bytesTotal, /*checking=*/false);
}

void PatchWorker(PatchSharedState* shared) {
  auto recordFailure = [shared](const std::string& message, FailureKind kind) {
    {
      std::lock_guard<std::mutex> lock(shared->lock);
      if (shared->firstError.empty()) {
        shared->firstError = message;
        shared->firstErrorKind = kind;
      }
    }
    shared->abort.exchange(1);
  };

  const platform::InternetHandle internet =
      platform::OpenInternetHandle(RunInternetOptions(*shared->run));
  if (!internet) {
    recordFailure("no internet access", FailureKind::kNoInternet);
    return;
  }
  const ManifestFileList& files = shared->run->manifest.files;
  const auto count = static_cast<std::int32_t>(shared->needed->size());
  WorkerQueue queue(*shared, *internet, DownloadThreadCount(shared->run->workerCount, count));
  for (;;) {
    if (shared->abort.load() != 0 || shared->run->Cancelled()) return;
    std::int32_t k = 0;
    platform::SentHandle sent;
    if (!queue.Next(&k, &sent)) return;
    const ManifestFile entry = files[(*shared->needed)[k]];
    std::string error;
    FailureKind kind = FailureKind::kOther;
    if (DownloadAndVerify(*internet, entry, *shared, std::move(sent), &error, &kind)) {
      shared->filesDone.fetch_add(1);
      ReportProgressThrottled(*shared, entry);
      continue;
    }
    if (shared->run->Cancelled()) {
      recordFailure(kCancelledText, FailureKind::kCancelled);
    } else {
      recordFailure(error, kind);
    }
    return;
  }
}

bool RunPatch(const PatchRunContext& context, PatchResult* result) {
  result->downloaded = 0;
  result->pruned = 0;
  result->needed = 0;
  result->version = context.manifest.version;

  const ManifestRejection rejection = CheckManifestFileList(context.manifest);
  if (rejection.rejected()) {
    result->error = rejection.LauncherText();
    result->failure = FailureKind::kBadManifest;
    return false;
  }
  platform::FileLock lock;  // held until the run has written everything
  if (!LockGameFolder(context.gameFolder, &lock, &result->error)) {
    result->failure = FailureKind::kAnotherUpdate;
    return false;
  }

  bool success = UpdateFiles(context, result);
  RemoveUnneededParts(context.gameFolder, context.manifest, /*allDone=*/success);
  // A version that is not recorded is not reached: the next run and the
  // window would still see the old one.
  if (success && !WriteLocalVersion(context.gameFolder, context.manifest.version)) {
    result->error = "cannot write launcher\\version.txt: " + platform::LastSystemErrorText();
    success = false;
  }
  if (success) {
    std::vector<std::string> removed;
    result->pruned =
        PruneStaleFiles(context.gameFolder, context.manifest, /*dryRun=*/false, &removed);
    WritePrunedVersion(context.gameFolder, context.manifest.version);
  }
  return success;
}

bool RunPatchHeadless(std::string_view baseUrl, std::string_view gameFolder, PatchManifest manifest,
                      bool force, std::int32_t threads, PatchResult* result,
                      MessageTarget* progress, Log* log, const PatchServerSettings& network,
                      RunCancel* cancel) {
  PatchRunContext context =
      PrepareRunContext(progress, baseUrl, gameFolder, std::move(manifest), force, threads,
                        std::shared_ptr<Log>(std::shared_ptr<Log>(), log),  // not owned
                        network);
  if (cancel != nullptr)
    context.cancel = std::shared_ptr<RunCancel>(std::shared_ptr<RunCancel>(), cancel);  // not owned
  return RunPatch(context, result);
}

void StartPatchRun(std::shared_ptr<MessageTarget> window, std::string_view baseUrl,
                   std::string_view gameFolder, const PatchManifest& manifest, bool force,
                   std::int32_t threads, std::shared_ptr<Log> log,
                   const PatchServerSettings& network) {
  auto context = std::make_unique<PatchRunContext>(PrepareRunContext(
      window.get(), baseUrl, gameFolder, manifest, force, threads, std::move(log), network));

  RunFinishedEvent& finished = PatchRunFinishedEvent();
  {
    // A fresh request per run: one abandoned by an earlier cancel stays cancelled.
    std::lock_guard<std::mutex> lock(activeRunLock);
    activeRunCancel = context->cancel;
  }
  finished.Reset();
  try {
    std::thread(PatchThread, std::move(window), std::move(context)).detach();
  } catch (const std::system_error&) {
    finished.Set();  // nothing runs, so nothing is posted
  }
}

bool CancelPatchRun(std::uint32_t timeoutMs) {
  {
    std::lock_guard<std::mutex> lock(activeRunLock);
    if (activeRunCancel) activeRunCancel->Request();
  }
  return PatchRunFinishedEvent().WaitFor(std::chrono::milliseconds(timeoutMs));
}

}  // namespace miren
