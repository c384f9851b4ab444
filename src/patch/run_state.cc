/*
 * Keeps the cancel flag in a function-local static, so every caller shares one atomic that starts
 * at 0.
 */
#include "patch/run_state.h"

namespace miren {

std::atomic<std::int32_t>& PatchCancelFlag() {
  static std::atomic<std::int32_t> cancel{0};
  return cancel;
}

bool PatchCancelRequested() { return PatchCancelFlag().load() != 0; }

}  // namespace miren
