#include "patch/run_state.h"

namespace miren {

std::atomic<std::int32_t>& PatchCancelFlag() {
  static std::atomic<std::int32_t> cancel{0};
  return cancel;
}

bool PatchCancelRequested() { return PatchCancelFlag().load() != 0; }

platform::InternetOptions RunInternetOptions(const PatchRunContext& run) {
  platform::InternetOptions options;
  options.cancel = &PatchCancelFlag();  // a cancel breaks off a waiting read at once
  options.rate = run.rate.get();
  return options;
}

}  // namespace miren
