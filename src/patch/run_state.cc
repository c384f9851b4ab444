#include "patch/run_state.h"

namespace miren {

platform::InternetOptions RunInternetOptions(const PatchRunContext& run) {
  platform::InternetOptions options;
  options.cancel = run.cancel->flag();  // a cancel breaks off a waiting read at once
  options.rate = run.rate.get();
  return options;
}

}  // namespace miren
