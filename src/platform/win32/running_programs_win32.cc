#include <windows.h>
// tlhelp32.h needs the types of windows.h.
#include <tlhelp32.h>

#include "platform/running_programs.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

std::wstring Lower(std::wstring text) {
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The program file of a process, empty when the system does not tell.
std::wstring ProgramOf(DWORD processId) {
  OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process.valid()) return {};
  std::wstring name(32768, L'\0');
  DWORD size = static_cast<DWORD>(name.size());
  if (!QueryFullProcessImageNameW(process.get(), 0, name.data(), &size)) return {};
  name.resize(size);
  return name;
}

}  // namespace

std::vector<std::string> ProgramsRunningFrom(const std::string& folder) {
  std::vector<std::string> programs;
  OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (folder.empty() || !snapshot.valid()) return programs;
  std::wstring prefix = Lower(WideFromUtf8(folder));
  for (wchar_t& c : prefix) {
    if (c == L'/') c = L'\\';
  }
  const DWORD self = GetCurrentProcessId();
  std::vector<PROCESSENTRY32W> processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    processes.push_back(entry);
  }
  DWORD parent = 0;
  for (const PROCESSENTRY32W& process : processes) {
    if (process.th32ProcessID == self) parent = process.th32ParentProcessID;
  }
  for (const PROCESSENTRY32W& process : processes) {
    if (process.th32ProcessID == self || process.th32ProcessID == parent) continue;
    const std::wstring program = ProgramOf(process.th32ProcessID);
    if (program.size() > prefix.size() && Lower(program).compare(0, prefix.size(), prefix) == 0) {
      programs.push_back(Utf8FromWide(program));
    }
  }
  return programs;
}

}  // namespace miren::platform
