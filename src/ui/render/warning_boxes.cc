#include "ui/render/warning_boxes.h"

#include "platform/message_box.h"

namespace miren {

WarningSink WarningBoxes() {
  return [](const std::string& warning) {
    platform::ShowMessageBox({warning, kWarningCaption, platform::MessageBoxButtons::kOk,
                              platform::MessageBoxIcon::kWarning});
  };
}

}  // namespace miren
