/*
 * Shows a modal system message box and blocks until it is answered. The owner's window handle is
 * looked up first, since it goes both to MessageBoxW and to the flags, where it decides the
 * modality. The button pressed is then translated back into the portable answer.
 */
#include <windows.h>

#include "platform/message_box.h"
#include "platform/win32/native_window.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

UINT Flags(const MessageBoxRequest& request, HWND owner) {
  // An owned box disables its owner while it is up; one without an owner
  // holds back every window of the program.
  UINT flags = MB_SETFOREGROUND | (owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL);
  // MB_OK is zero, so a value not listed here would also give a plain OK box.
  switch (request.buttons) {
    case MessageBoxButtons::kOkCancel:
      flags |= MB_OKCANCEL;
      break;
    case MessageBoxButtons::kYesNo:
      flags |= MB_YESNO;
      break;
    case MessageBoxButtons::kOk:
      flags |= MB_OK;
      break;
  }
  switch (request.icon) {
    case MessageBoxIcon::kInformation:
      flags |= MB_ICONINFORMATION;
      break;
    case MessageBoxIcon::kWarning:
      flags |= MB_ICONWARNING;
      break;
    case MessageBoxIcon::kError:
      flags |= MB_ICONERROR;
      break;
    case MessageBoxIcon::kQuestion:
      flags |= MB_ICONQUESTION;
      break;
    case MessageBoxIcon::kNone:
      break;
  }
  return flags;
}

}  // namespace

MessageBoxAnswer ShowSystemMessageBox(const MessageBoxRequest& request) {
  const HWND owner = static_cast<HWND>(NativeWindowHandle(request.owner));
  // The converted strings are temporaries that live until MessageBoxW returns.
  const int pressed = MessageBoxW(owner, WideFromUtf8(request.text).c_str(),
                                  WideFromUtf8(request.caption).c_str(), Flags(request, owner));
  // Escape in an OK/Cancel box arrives as IDCANCEL; a yes/no box ignores it.
  switch (pressed) {
    case IDOK:
      return MessageBoxAnswer::kOk;
    case IDCANCEL:
      return MessageBoxAnswer::kCancel;
    case IDYES:
      return MessageBoxAnswer::kYes;
    case IDNO:
      return MessageBoxAnswer::kNo;
    default:  // the box could not be shown
      return DefaultAnswer(request.buttons);
  }
}

}  // namespace miren::platform
