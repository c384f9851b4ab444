// The headless modes' way with a reader's warnings: a line on standard error
// and in the support log. Nothing waits for anyone.
#pragma once

#include "common/log.h"
#include "common/warning_sink.h"

namespace miren {

// `log` may be null (nothing is logged); it must outlive the sink.
WarningSink HeadlessWarnings(Log* log);

}  // namespace miren
