// Background workers: each runs on its own detached thread and reports only
// through the message target it was given.
#pragma once

#include <functional>

namespace miren::platform {

// Starts `work` on a new detached thread at normal priority. False (and
// `work` destroyed unrun) when the system cannot start a thread.
bool StartWorkerThread(std::function<void()> work);

}  // namespace miren::platform
