#include "platform/win32/keys_win32.h"

#include <windows.h>

namespace miren::platform {

bool KeyOfVirtualKey(std::uintptr_t virtualKey, bool shift, Key* key) {
  switch (virtualKey) {
    case VK_RETURN:
      *key = Key::kEnter;
      return true;
    case VK_ESCAPE:
      *key = Key::kEscape;
      return true;
    case VK_TAB:
      *key = shift ? Key::kBackTab : Key::kTab;
      return true;
    case VK_LEFT:
      *key = Key::kLeft;
      return true;
    case VK_RIGHT:
      *key = Key::kRight;
      return true;
    case VK_SPACE:
      *key = Key::kSpace;
      return true;
    default:
      return false;
  }
}

}  // namespace miren::platform
