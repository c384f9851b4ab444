// WinINet's error numbers (12000 to 12999) have their words in wininet.dll's
// message table, not in the system's; others come from the system's.
#include <windows.h>

#include "platform/http.h"
#include "platform/win32/wide.h"

namespace miren::platform {

std::string HttpErrorWords(std::uint32_t systemError) {
  const bool wininet = systemError >= 12000 && systemError < 13000;
  HMODULE module = wininet ? GetModuleHandleW(L"wininet.dll") : nullptr;
  DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
  if (module != nullptr) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(flags, module, systemError, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words(text != nullptr ? text : L"", text != nullptr ? length : 0);
  if (text != nullptr) LocalFree(text);
  // One line, as the messages it joins are.
  for (wchar_t& c : words) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  while (!words.empty() && (words.back() == L' ' || words.back() == L'.')) words.pop_back();
  return Utf8FromWide(words);
}

}  // namespace miren::platform
