/*
 * Turns a request into an SDL message box and the pressed button back into an answer. Both
 * directions use one list of choices: a button's id is its index there, so the id SDL reports
 * picks the answer. The default answer for the button set covers a box that fails or closes
 * without a button.
 */
#include <SDL.h>

#include <vector>

#include "platform/message_box.h"
#include "platform/sdl/sdl_window.h"

namespace miren::platform {
namespace {

Uint32 IconFlags(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::kWarning:
      return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::kError:
      return SDL_MESSAGEBOX_ERROR;
    case MessageBoxIcon::kInformation:
    case MessageBoxIcon::kQuestion:
      return SDL_MESSAGEBOX_INFORMATION;
    case MessageBoxIcon::kNone:
      break;
  }
  return 0;
}

struct Choice {
  MessageBoxAnswer answer;
  const char* label;
};

std::vector<Choice> Choices(MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::kOkCancel:
      return {{MessageBoxAnswer::kOk, "OK"}, {MessageBoxAnswer::kCancel, "Cancel"}};
    case MessageBoxButtons::kYesNo:
      return {{MessageBoxAnswer::kYes, "Yes"}, {MessageBoxAnswer::kNo, "No"}};
    case MessageBoxButtons::kOk:
      break;
  }
  // Also reached by a value outside the enum, so the list is never empty.
  return {{MessageBoxAnswer::kOk, "OK"}};
}

}  // namespace

// SDL may show a box before SDL_Init; without a display it fails at once,
// and the box then gives its default answer instead of waiting.
MessageBoxAnswer ShowSystemMessageBox(const MessageBoxRequest& request) {
  const std::vector<Choice> choices = Choices(request.buttons);
  const MessageBoxAnswer fallback = DefaultAnswer(request.buttons);
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (size_t i = 0; i < choices.size(); ++i) {
    SDL_MessageBoxButtonData button{};
    button.buttonid = static_cast<int>(i);
    button.text = choices[i].label;
    if (i == 0) button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Flags are added, not assigned, because the first button can also be the fallback.
    if (choices[i].answer == fallback) button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back(button);
  }
  SDL_MessageBoxData data{};
  data.flags = IconFlags(request.icon);
  data.window = SdlWindowOf(request.owner);
  // SDL borrows these pointers; the request and the button list outlive the blocking call.
  data.title = request.caption.c_str();
  data.message = request.text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int pressed = -1;
  // For Yes and No, 0 gives kYes and 1 gives kNo; -1, no button pressed, gives the fallback.
  if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0 ||
      pressed >= static_cast<int>(choices.size())) {
    return fallback;
  }
  return choices[static_cast<size_t>(pressed)].answer;
}

}  // namespace miren::platform
