// What the options model asks of the dialog that shows it. The dialog
// implements this; without a dialog (snapshot mode, tests) nothing is asked.
#pragma once

namespace miren {

class OptionsView {
 public:
  virtual ~OptionsView() = default;
  // A value changed: paint the page again.
  virtual void Repaint() = 0;
  // The save went through: end the dialog with the OK result.
  virtual void CloseWithOk() = 0;
};

}  // namespace miren
