#include "app/headless_warnings.h"

#include "common/printable.h"
#include "platform/terminal.h"

namespace miren {

WarningSink HeadlessWarnings(Log* log) {
  return [log](const std::string& warning) {
    platform::WriteToStandardError("warning: " + Printable(warning) + "\n");
    LogLine(log, "warning: " + warning);
  };
}

}  // namespace miren
