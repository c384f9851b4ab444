// A stand-in for the game under Wine: appends its working folder and its
// whole command line, as the system handed them over, to "ran.txt" beside
// itself, and ends.
#include <windows.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                      nullptr, nullptr);
  return out;
}

}  // namespace

int main() {
  wchar_t folder[4096];
  const DWORD folderLength = GetCurrentDirectoryW(4096, folder);
  wchar_t self[4096];
  const DWORD selfLength = GetModuleFileNameW(nullptr, self, 4096);
  std::wstring record(self, selfLength);
  record = record.substr(0, record.find_last_of(L'\\') + 1) + L"ran.txt";
  const std::string line =
      Utf8(std::wstring(folder, folderLength)) + "|" + Utf8(GetCommandLineW()) + "\n";
  HANDLE file = CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
