#include "ui/options/option_dialog.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "ui/options/option_slots.h"

namespace miren {
namespace {

constexpr int kListRowHeight = 30;
// A list that would end below this line opens above its box.
constexpr int kListLowestBottom = 632;
// The row of the open list that holds the current choice, where possible.
constexpr int kListCurrentRow = 4;

bool IsSlider(int code) { return code >= slot::kFirstVolume && code <= slot::kMaxFps; }
bool IsSwitch(int code) {
  return code >= slot::kFirstEffectSwitch && code <= slot::kLastAccountSwitch;
}
bool IsChoice(int code) { return code >= slot::kMode && code <= slot::kUiSize; }

}  // namespace

platform::Rect TabRect(int page) { return {24 + 150 * page, 66, 166 + 150 * page, 102}; }

platform::Rect ListRectFor(const platform::Rect& box, int rows) {
  const int belowBottom = box.bottom + kListRowHeight * rows + 12;
  if (belowBottom <= kListLowestBottom) {
    return {box.left, box.bottom + 4, box.right, belowBottom};
  }
  return {box.left, box.top - kListRowHeight * rows - 12, box.right, box.top - 4};
}

COptionDlg::COptionDlg(platform::Argb accent, std::string baseFolder,
                       const platform::DisplayModeSource& displayModes,
                       OptionModel::DocumentsFolderSource documentsFolder)
    : accent_(platform::WithAlpha(accent, 0xFF)),
      model_(std::move(baseFolder), displayModes, std::move(documentsFolder)) {
  model_.SetView(this);
}

COptionDlg::~COptionDlg() { model_.SetView(nullptr); }

bool COptionDlg::OnInitDialog() {
  if (!model_.LoadOptions(false)) {
    End(DialogResult::kCancel);
    return false;
  }
  BuildPage();
  return true;
}

bool COptionDlg::LoadQuietly() {
  if (!model_.LoadOptions(true)) return false;
  BuildPage();
  return true;
}

void COptionDlg::OnOK() {
  if (openList_ >= 0) return;
  model_.SaveOptions();
}

void COptionDlg::OnCancel() {
  if (openList_ >= 0) {
    CloseList();
    Repaint();
    return;
  }
  End(DialogResult::kCancel);
}

bool COptionDlg::IsEnabled(int slotNumber) const {
  const int mode = model_.Value(slot::kMode);
  if (slotNumber == slot::kResolution) return mode != 1;
  if (slotNumber == slot::kRefreshRate) return mode == 2;
  if (slotNumber >= slot::kFirstAccountSwitch && slotNumber <= slot::kLastAccountSwitch) {
    return model_.AccountSettingsAvailable();
  }
  return true;
}

const OptionItem* COptionDlg::FindItem(int slotNumber) const {
  for (const OptionItem& item : layout_.items) {
    if (item.slot == slotNumber) return &item;
  }
  return nullptr;
}

int COptionDlg::ListChoiceCount() const {
  return openList_ >= 0 ? model_.ChoiceCount(openList_) : 0;
}

int COptionDlg::ListRows() const { return std::min(ListChoiceCount(), kMaxListRows); }

platform::Rect COptionDlg::ListRect() const {
  const OptionItem* item = openList_ >= 0 ? FindItem(openList_) : nullptr;
  if (!item) return {};
  return ListRectFor(item->control, ListRows());
}

int COptionDlg::HitTest(int x, int y) const {
  if (openList_ >= 0) {
    const platform::Rect list = ListRect();
    if (!list.Contains({x, y})) return hit::kNone;
    // The padding above the first row belongs to it; the padding below the
    // last visible row is no row (it would otherwise pick a hidden one).
    const int row = (y - list.top - 4) / kListRowHeight;
    if (row >= ListRows()) return hit::kNone;
    const int n = row + listScroll_;
    return n < ListChoiceCount() ? hit::kFirstListRow + n : hit::kNone;
  }
  if (kCloseRect.Contains({x, y})) return hit::kClose;
  if (kCancelRect.Contains({x, y})) return hit::kCancel;
  if (kSaveRect.Contains({x, y})) return hit::kSave;
  for (int i = 0; i < kOptionPageCount; ++i) {
    if (TabRect(i).Contains({x, y})) return hit::kFirstTab + i;
  }
  for (const OptionItem& item : layout_.items) {
    if (!IsEnabled(item.slot)) continue;
    const platform::Rect& area = item.kind == OptionItemKind::kSwitch ? item.row : item.control;
    if (area.Contains({x, y})) return item.slot;
  }
  return hit::kNone;
}

void COptionDlg::SelectPage(OptionPage page) {
  page_ = page;
  hoverCode_ = hit::kNone;
  BuildPage();
}

void COptionDlg::BuildPage() {
  CloseList();
  layout_ = BuildOptionPage(page_, model_.AccountSettingsAvailable());
  Repaint();
}

void COptionDlg::OpenList(int slotNumber) {
  openList_ = slotNumber;
  const int choices = model_.ChoiceCount(slotNumber);
  const int maxScroll = std::max(0, choices - kMaxListRows);
  listScroll_ = std::clamp(model_.Value(slotNumber) - kListCurrentRow, 0, maxScroll);
  Repaint();
}

void COptionDlg::CloseList() {
  openList_ = -1;
  listScroll_ = 0;
}

void COptionDlg::SetSliderFromPointer(int x) {
  const OptionItem* item = FindItem(draggedSlider_);
  if (!item) return;
  const int value =
      std::clamp((x - item->control.left) * 100 / std::max(1, item->control.width()), 0, 100);
  if (value != model_.Value(draggedSlider_)) model_.SetOptionValue(draggedSlider_, value);
}

bool COptionDlg::OnLeftButtonDown(int x, int y) {
  const int code = HitTest(x, y);
  if (openList_ >= 0 && code == hit::kNone) {
    CloseList();
    Repaint();
    return true;
  }
  if (IsSlider(code)) {
    draggedSlider_ = code;
    if (host_) host_->CaptureMouse();
    SetSliderFromPointer(x);
    return true;
  }
  if (code != hit::kNone) {
    pressedCode_ = code;
    if (host_) host_->CaptureMouse();
    Repaint();
    return true;
  }
  return false;
}

bool COptionDlg::IsMoveArea(int x, int y) const {
  // Never in the middle of a press or a slider drag that strays up there.
  if (draggedSlider_ >= 0 || pressedCode_ != hit::kNone) return false;
  return openList_ < 0 && y <= kMoveBandBottom && HitTest(x, y) == hit::kNone;
}

bool COptionDlg::OnLeftButtonUp(int x, int y) {
  if (draggedSlider_ >= 0) {
    draggedSlider_ = -1;
    if (host_) host_->ReleaseMouse();
    Repaint();
    return true;
  }
  if (pressedCode_ == hit::kNone) return false;
  const int code = pressedCode_;
  pressedCode_ = hit::kNone;
  if (host_) host_->ReleaseMouse();
  Repaint();
  if (HitTest(x, y) != code) return true;

  if (code >= hit::kFirstListRow) {
    const int listSlot = openList_;
    CloseList();
    model_.SetOptionValue(listSlot, code - hit::kFirstListRow);
  } else if (IsChoice(code)) {
    OpenList(code);
  } else if (IsSwitch(code)) {
    model_.SetOptionValue(code, model_.Value(code) == 0 ? 1 : 0);
  } else if (code == hit::kClose || code == hit::kCancel) {
    End(DialogResult::kCancel);
  } else if (code == hit::kSave) {
    OnOK();
  } else if (code >= hit::kFirstTab && code < hit::kFirstTab + kOptionPageCount) {
    SelectPage(static_cast<OptionPage>(code - hit::kFirstTab));
  }
  return true;
}

void COptionDlg::OnMouseMove(int x, int y) {
  if (!tracking_) {
    tracking_ = true;
    if (host_) host_->TrackMouseLeave();
  }
  if (draggedSlider_ >= 0) {
    SetSliderFromPointer(x);
    return;
  }
  const int code = HitTest(x, y);
  if (code != hoverCode_) {
    hoverCode_ = code;
    Repaint();
  }
}

void COptionDlg::OnMouseLeave() {
  tracking_ = false;
  if (hoverCode_ != hit::kNone) {
    hoverCode_ = hit::kNone;
    Repaint();
  }
}

bool COptionDlg::OnMouseWheel(int delta, int x, int y) {
  const int step = delta <= 0 ? 1 : -1;
  if (openList_ < 0) {
    const int code = HitTest(x, y);
    if (!IsSlider(code)) return false;
    const int perNotch = code == slot::kMaxFps ? 2 : 5;
    model_.SetOptionValue(code, std::clamp(model_.Value(code) - step * perNotch, 0, 100));
    return true;
  }
  const int maxScroll = std::max(0, ListChoiceCount() - kMaxListRows);
  listScroll_ = std::clamp(listScroll_ + step, 0, maxScroll);
  hoverCode_ = HitTest(x, y);
  Repaint();
  return true;
}

std::string COptionDlg::ChoiceValueText(int slotNumber) const {
  if (!IsEnabled(slotNumber)) {
    if (slotNumber == slot::kResolution) return "Screen size";
    if (slotNumber == slot::kRefreshRate) return "Desktop rate";
  }
  return ChoiceText(model_, slotNumber, model_.Value(slotNumber));
}

std::string COptionDlg::SliderValueText(int slotNumber) const {
  char text[32];
  if (slotNumber == slot::kMaxFps) {
    const std::uint32_t fps = model_.EffectiveMaxFps();
    if (fps == 0) return "Unlimited";
    std::snprintf(text, sizeof text, "%u FPS", static_cast<unsigned>(fps));
  } else {
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(model_.Value(slotNumber)));
  }
  return text;
}

void COptionDlg::Repaint() {
  if (host_) host_->Invalidate();
}

void COptionDlg::CloseWithOk() { End(DialogResult::kOk); }

void COptionDlg::ShowMessage(const platform::MessageBoxRequest& request) {
  if (host_) {
    host_->ShowMessage(request);
  } else {
    platform::ShowMessageBox(request);
  }
}

void COptionDlg::End(DialogResult result) {
  if (host_) host_->EndDialog(result);
}

}  // namespace miren
