// Test helper under Wine, in two forms:
//   run_line.exe "COMMAND LINE"   runs that Windows command line exactly as
//     written (NSIS reads "/D=" and "_?=" unquoted, which wine's own quoting
//     of arguments cannot pass), waits until it and every process it
//     started have ended, and exits with its exit code;
//   run_line.exe --until FILE     writes FILE.running, then runs until FILE
//     exists (at most 120 s): a program that stays running from a folder
//     for as long as a test needs.
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

int WaitUntilFileExists(const wchar_t* file) {
  const std::wstring running = std::wstring(file) + L".running";
  HANDLE mark = CreateFileW(running.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (mark == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(mark);
  for (int i = 0; i < 2400; ++i) {
    if (GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES) return 0;
    Sleep(50);
  }
  return 1;
}

// True while a process of the job runs a program of its own. Wine's own
// helpers (its desktop, started by the first window program) join the job
// too and stay; they live in the system folder.
bool ProgramsLeftIn(HANDLE job) {
  struct {
    JOBOBJECT_BASIC_PROCESS_ID_LIST list;
    ULONG_PTR more[255];
  } ids{};
  if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) {
    return false;
  }
  wchar_t system[MAX_PATH];
  const UINT systemLength = GetWindowsDirectoryW(system, MAX_PATH);
  for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                 static_cast<DWORD>(ids.list.ProcessIdList[i]));
    if (process == nullptr) continue;
    wchar_t name[MAX_PATH];
    DWORD size = MAX_PATH;
    const bool named = QueryFullProcessImageNameW(process, 0, name, &size);
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    if (running && named && _wcsnicmp(name, system, systemLength) != 0) return true;
  }
  return false;
}

int RunLine(const wchar_t* commandLine) {
  std::wstring line = commandLine;
  // The job holds the program and every process it starts (an uninstaller
  // runs as a copy of itself), so the wait covers them all.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (job == nullptr || !CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
    return 125;
  }
  AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 125;
  GetExitCodeProcess(process.hProcess, &code);
  for (int i = 0; i < 6000 && ProgramsLeftIn(job); ++i) Sleep(20);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(job);
  return static_cast<int>(code);
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return 125;
  int code = 125;
  if (count == 3 && std::wstring(arguments[1]) == L"--until") {
    code = WaitUntilFileExists(arguments[2]);
  } else if (count == 2) {
    code = RunLine(arguments[1]);
  }
  LocalFree(arguments);
  return code;
}
