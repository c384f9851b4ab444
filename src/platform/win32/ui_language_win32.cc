#include <windows.h>

#include "platform/ui_language.h"

namespace miren::platform {

std::uint16_t UserInterfaceLanguage() { return PRIMARYLANGID(GetUserDefaultUILanguage()); }

}  // namespace miren::platform
