// "options-read.txt": what the options editor read from the game's option
// files, for checking a snapshot run against the files it was given.
#pragma once

#include <string>

#include "ui/options/option_model.h"

namespace miren {

inline constexpr char kOptionsReadFileName[] = "options-read.txt";

// The five lines for a loaded model, each ending in CR LF: the raw volumes
// and UI scale of option.ini, the perf.ini values, the account files, and
// every slot as "slot=value ".
std::string OptionsReadReport(const OptionModel& model);

}  // namespace miren
