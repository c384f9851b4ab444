// The headless patch mode: "/patchnow [threads]" brings the game folder up to
// date without a window and writes "launcher\patchnow.txt".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "patch/patch_run.h"

namespace miren {

// Runs the whole mode on the calling thread; returns once the report is
// written (or could not be written).
// The run and its result go to `log` when one is given.
void RunPatchNowMode(std::string_view baseFolder, std::string_view argument, Log* log = nullptr);

// The worker count of a "/patchnow" argument: leading decimal digits after an
// optional sign, 0 without digits; values beyond the 32-bit range saturate.
std::int32_t ParseWorkerCountArgument(std::string_view argument);

// What the report says about one run of the mode.
struct PatchNowReport {
  bool success = false;
  std::int32_t threads = 0;  // as given; the report shows it clamped
  std::int32_t manifestFiles = 0;
  std::uint32_t elapsedMs = 0;
  PatchResult result;
  std::string error;
};

// The nine report lines, without line ends.
std::vector<std::string> FormatPatchNowReport(const PatchNowReport& report);

}  // namespace miren
