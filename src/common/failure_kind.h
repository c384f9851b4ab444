// What kind of failure a message reports, carried beside its full text. The
// full text (URLs, system error numbers) goes to the log; the window shows
// the short form its kind stands for (one table, in the update bar's texts).
// New kinds go at the end, before kCount, each with its short form.
#pragma once

#include <cstdint>
#include <string>

namespace miren {

enum class FailureKind : std::int32_t {
  kNone = 0,             // no failure
  kOther,                // a failure no kind below describes
  kServerUnreachable,    // the patch server did not answer (connection, DNS, time-out)
  kNoInternet,           // the HTTP stack could not be set up
  kServerRefused,        // the server answered with an HTTP error status
  kDownloadInterrupted,  // a transfer broke off
  kCannotWriteFiles,     // a file of the game folder cannot be created
  kDiskFull,             // a write fell short
  kGameRunning,          // a game file is in use and cannot be replaced
  kDamagedDownload,      // what arrived is not the manifest's file
  kCancelled,            // the player or the system stopped the run
  kBadManifest,          // the file list contradicts itself or does not parse
  kAnotherUpdate,        // another run holds the game folder
  // Warnings the window shows without a failed run.
  kUpdateServerOffline,  // no manifest could be fetched yet; the game can still start
  kMaintenance,          // the server is in maintenance
  kGameMissing,          // the game executable is not in the game folder
  kCount,
};

// A failure: its kind and the full text for the log.
struct Failure {
  FailureKind kind = FailureKind::kNone;
  std::string text;
};

}  // namespace miren
