// The options dialog: a 760 x 640 owner-drawn window with four pages of
// choice lists, switches and sliders over the option model, a close glyph,
// Cancel and Save. This class holds the dialog's state and turns input into
// changes; OptionDialogHost is the window it runs in, and the painter
// (option_painter.h) only reads the state.
#pragma once

#include <string>
#include <vector>

#include "platform/display_modes.h"
#include "platform/geometry.h"
#include "platform/message_box.h"
#include "ui/options/option_model.h"
#include "ui/options/option_page.h"
#include "ui/options/options_view.h"

namespace miren {

enum class DialogResult { kOk, kCancel };

inline constexpr int kOptionDialogWidth = 760;
inline constexpr int kOptionDialogHeight = 640;
// The window is a rounded rectangle (0, 0, 761, 641) with these corner
// ellipses, centred on its owner.
inline constexpr int kOptionDialogCornerEllipse = 16;

// What the dialog asks of the window that shows it, once the window has its
// size, shape and place.
class OptionDialogHost {
 public:
  virtual ~OptionDialogHost() = default;
  // Paint the whole dialog again soon.
  virtual void Invalidate() = 0;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  // Report the pointer leaving the window once.
  virtual void TrackMouseLeave() = 0;
  virtual void EndDialog(DialogResult result) = 0;
  // A box owned by the dialog's window; returns when it is closed.
  virtual void ShowMessage(const platform::MessageBoxRequest& request) = 0;
};

// Hit codes besides the slots 0 to 47.
namespace hit {
constexpr int kNone = -1;
constexpr int kClose = 1000;
constexpr int kCancel = 1001;
constexpr int kSave = 1002;
constexpr int kFirstTab = 1003;      // 1003 to 1006
constexpr int kFirstListRow = 2000;  // 2000 + choice index of the open list
}  // namespace hit

inline constexpr platform::Rect kCloseRect{710, 12, 742, 44};
inline constexpr platform::Rect kCancelRect{492, 586, 604, 624};
inline constexpr platform::Rect kSaveRect{616, 586, 736, 624};
platform::Rect TabRect(int page);

// Where the list of a choice box opens: below the box, or above it when it
// would reach past the dialog's bottom margin.
platform::Rect ListRectFor(const platform::Rect& box, int rows);
inline constexpr int kMaxListRows = 8;

// A press at or above this line that hits nothing moves the window.
inline constexpr int kMoveBandBottom = 55;

class COptionDlg : public OptionsView {
 public:
  // `displayModes` must outlive the dialog. The Documents folder is the
  // user's own unless a source is given.
  COptionDlg(platform::Argb accent, std::string baseFolder,
             const platform::DisplayModeSource& displayModes,
             OptionModel::DocumentsFolderSource documentsFolder = {});
  ~COptionDlg() override;
  // The model reports to this very object.
  COptionDlg(const COptionDlg&) = delete;
  COptionDlg& operator=(const COptionDlg&) = delete;

  // The window the dialog runs in; null for painting off-screen.
  void SetHost(OptionDialogHost* host) { host_ = host; }

  // Loads the options (a missing option.ini is reported and ends the dialog
  // with the cancel result) and builds the first page. False when the
  // dialog ended.
  bool OnInitDialog();
  // Loads without any box, for painting off-screen; false without option.ini.
  bool LoadQuietly();

  // Enter and the Save button: saves unless a list is open.
  void OnOK();
  // Escape: closes an open list, else ends the dialog.
  void OnCancel();

  // Input in client coordinates. The button and wheel handlers return false
  // where the window's default handling applies.
  bool OnLeftButtonDown(int x, int y);
  bool OnLeftButtonUp(int x, int y);
  void OnMouseMove(int x, int y);
  void OnMouseLeave();
  // `delta` > 0 is a turn away from the user.
  bool OnMouseWheel(int delta, int x, int y);
  bool WantsHandCursor(int x, int y) const { return HitTest(x, y) != hit::kNone; }
  // A press here moves the window instead: the top band, where no list is
  // open and nothing is hit.
  bool IsMoveArea(int x, int y) const;

  int HitTest(int x, int y) const;

  // Switches page: rebuilds items and labels and closes any list.
  void SelectPage(OptionPage page);
  void OpenList(int slot);
  void SetHoverCode(int code) { hoverCode_ = code; }

  bool IsEnabled(int slot) const;

  // The open list's rectangle and visible row count; empty without one.
  platform::Rect ListRect() const;
  int ListRows() const;
  int ListChoiceCount() const;

  platform::Argb accent() const { return accent_; }
  OptionPage page() const { return page_; }
  const std::vector<OptionItem>& items() const { return layout_.items; }
  const std::vector<OptionLabel>& labels() const { return layout_.labels; }
  int hoverCode() const { return hoverCode_; }
  int pressedCode() const { return pressedCode_; }
  int openList() const { return openList_; }
  int listScroll() const { return listScroll_; }
  int draggedSlider() const { return draggedSlider_; }
  OptionModel& model() { return model_; }
  const OptionModel& model() const { return model_; }

  // The value text of a choice item as the box shows it.
  std::string ChoiceValueText(int slot) const;
  // The value beside a slider: "60 FPS" or "Unlimited" for Max FPS, else
  // the position as a percentage.
  std::string SliderValueText(int slot) const;

  // OptionsView, for the model.
  void Repaint() override;
  void CloseWithOk() override;
  void ShowMessage(const platform::MessageBoxRequest& request) override;

 private:
  const OptionItem* FindItem(int slot) const;
  void BuildPage();
  void CloseList();
  void SetSliderFromPointer(int x);
  void End(DialogResult result);

  platform::Argb accent_;
  OptionModel model_;
  OptionDialogHost* host_ = nullptr;
  OptionPage page_ = OptionPage::kVideo;
  OptionPageLayout layout_;
  int hoverCode_ = hit::kNone;
  int pressedCode_ = hit::kNone;
  int openList_ = -1;
  int listScroll_ = 0;
  int draggedSlider_ = -1;
  bool tracking_ = false;
};

}  // namespace miren
