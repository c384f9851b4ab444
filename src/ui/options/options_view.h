// What the options model asks of the dialog that shows it. The dialog
// implements this; without a dialog (snapshot mode, tests) nothing is asked
// and message boxes go to the system's box.
#pragma once

#include "platform/message_box.h"

namespace miren {

class OptionsView {
 public:
  virtual ~OptionsView() = default;
  // A value changed: paint the page again.
  virtual void Repaint() = 0;
  // The save went through: end the dialog with the OK result.
  virtual void CloseWithOk() = 0;
  // Shows a box owned by the dialog's window (so it stays in front of it)
  // and waits until it is closed.
  virtual void ShowMessage(const platform::MessageBoxRequest& request) = 0;
};

}  // namespace miren
