// The short forms of failures and warnings for the update bar's status box,
// one row per failure kind. The box holds two lines of about 148 pixels; the
// full text of a failure goes to the support log, which a click on the
// status opens. A new kind needs a row here (the build checks the count and
// a test checks that every row fits the box).
#pragma once

#include <array>
#include <string_view>

#include "common/failure_kind.h"

namespace miren {

struct StatusShortForm {
  FailureKind kind;
  std::string_view text;
};

inline constexpr std::array kStatusShortForms = {
    StatusShortForm{FailureKind::kNone, ""},
    StatusShortForm{FailureKind::kOther, "Update failed - click for details"},
    StatusShortForm{FailureKind::kServerUnreachable, "Update failed: server unreachable"},
    StatusShortForm{FailureKind::kNoInternet, "Update failed: no internet access"},
    StatusShortForm{FailureKind::kServerRefused, "Update failed: server refused a file"},
    StatusShortForm{FailureKind::kDownloadInterrupted, "Update failed: download interrupted"},
    StatusShortForm{FailureKind::kCannotWriteFiles, "Update failed: cannot write files"},
    StatusShortForm{FailureKind::kDiskFull, "Update failed: not enough disk space"},
    StatusShortForm{FailureKind::kGameRunning, "Update failed: close the game first"},
    StatusShortForm{FailureKind::kDamagedDownload, "Update failed: damaged download"},
    StatusShortForm{FailureKind::kCancelled, "Update cancelled"},
    StatusShortForm{FailureKind::kBadManifest, "Update failed: bad file list"},
    StatusShortForm{FailureKind::kAnotherUpdate, "Another update is running"},
    StatusShortForm{FailureKind::kUpdateServerOffline, "Server offline - you can still play"},
    StatusShortForm{FailureKind::kMaintenance, "Maintenance \u2014 see Discord"},
    StatusShortForm{FailureKind::kGameMissing, "GameClient.exe is missing"},
};
static_assert(kStatusShortForms.size() == static_cast<std::size_t>(FailureKind::kCount),
              "every failure kind needs its short form");

// The row of `kind`; kOther's for a value outside the table.
std::string_view ShortStatusText(FailureKind kind);

}  // namespace miren
