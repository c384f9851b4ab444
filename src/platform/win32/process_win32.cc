#include <windows.h>

#include "platform/process.h"
#include "platform/win32/command_line.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

// The command line of a program started without a separate application
// name: the program's path always in double quotes (a path cannot hold one),
// so a folder with blanks names the right file, then the arguments quoted
// as the C runtime splits them.
bool BuildCommandLine(const std::vector<std::string>& argv, std::wstring* line) {
  const std::wstring program = WideFromUtf8(argv[0]);
  if (program.find(L'"') != std::wstring::npos) return false;
  *line = L"\"" + program + L"\"";
  for (size_t i = 1; i < argv.size(); ++i) {
    *line += L" " + QuoteArgument(WideFromUtf8(argv[i]));
  }
  return true;
}

// Creates the process from the command line alone, as the game is started,
// or with `application` naming the program (the long-path form).
bool Create(const wchar_t* application, std::wstring line, const std::wstring& folder,
            DWORD* error) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // No inherited handles, no creation flags, the launcher's environment; the
  // system may write into the line's buffer.
  if (!CreateProcessW(application, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
    *error = GetLastError();
    return false;
  }
  // Nobody waits for the program.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

// The path's short (8.3) form, in the "\\?\" form; empty when the volume
// keeps no short names.
std::wstring ShortPath(const std::string& path) {
  const std::wstring prefixed = WidePath(path);
  const DWORD needed = GetShortPathNameW(prefixed.c_str(), nullptr, 0);
  if (needed == 0) return {};
  std::wstring shortened(needed, L'\0');
  const DWORD written = GetShortPathNameW(prefixed.c_str(), shortened.data(), needed);
  if (written == 0 || written >= needed) return {};
  shortened.resize(written);
  return shortened;
}

// The same path without its "\\?\" prefix (a drive path only).
std::wstring Unprefixed(const std::wstring& path) {
  return path.rfind(L"\\\\?\\", 0) == 0 && path.rfind(L"\\\\?\\UNC\\", 0) != 0 ? path.substr(4)
                                                                               : path;
}

}  // namespace

bool RunsWindowsPrograms() { return true; }

ProcessStart StartProcess(const std::vector<std::string>& argv, const std::string& workingFolder) {
  ProcessStart result;
  if (argv.empty() || argv[0].empty()) {
    result.errorCode = ERROR_FILE_NOT_FOUND;
    return result;
  }
  // An argument ends at its first NUL: the program would get another one.
  for (const std::string& argument : argv) {
    if (argument.find('\0') != std::string::npos) {
      result.errorCode = ERROR_INVALID_PARAMETER;
      return result;
    }
  }
  std::wstring line;
  if (!BuildCommandLine(argv, &line)) {
    result.errorCode = ERROR_INVALID_NAME;
    return result;
  }
  const std::wstring folder = WideFromUtf8(workingFolder);
  DWORD error = 0;
  if (Create(nullptr, line, folder, &error)) {
    result.started = true;
    return result;
  }
  // Past the classic limit: first the "\\?\" form a long-path-aware
  // program may name the program and its folder by, then their short (8.3)
  // names where the volume keeps them. The game's command line stays as it
  // is, so the game sees its full path.
  const std::size_t length = WideFromUtf8(argv[0]).size();
  const bool longPath = length > kLongestProgramPath || folder.size() >= MAX_PATH - 1;
  if (longPath) {
    // A working folder past the classic limit goes only in its short form:
    // Wine's process start-up overruns its heap with a longer one.
    DWORD longError = ERROR_FILENAME_EXCED_RANGE;
    if (folder.size() < MAX_PATH - 1 &&
        Create(WidePath(argv[0]).c_str(), line, WidePath(workingFolder), &longError)) {
      result.started = true;
      return result;
    }
    const std::wstring shortProgram = ShortPath(argv[0]);
    const std::wstring shortFolder = folder.empty() ? std::wstring() : ShortPath(workingFolder);
    if (!shortProgram.empty() && (folder.empty() || !shortFolder.empty())) {
      DWORD shortError = 0;
      if (Create(shortProgram.c_str(), line, shortFolder, &shortError) ||
          Create(Unprefixed(shortProgram).c_str(), line, Unprefixed(shortFolder), &shortError)) {
        result.started = true;
        return result;
      }
    }
    // Not found, or a bad name, although the file is there: the system
    // refuses the path's length. A missing file keeps the first reason.
    const bool present = GetFileAttributesW(WidePath(argv[0]).c_str()) != INVALID_FILE_ATTRIBUTES;
    if (present) {
      result.pathTooLong = longError == ERROR_FILE_NOT_FOUND || longError == ERROR_PATH_NOT_FOUND ||
                           longError == ERROR_INVALID_NAME ||
                           longError == ERROR_FILENAME_EXCED_RANGE || longError == ERROR_DIRECTORY;
      if (result.pathTooLong) result.pathLength = length;
      error = longError;
    }
  }
  result.errorCode = error;
  result.wrongArchitecture = error == ERROR_BAD_EXE_FORMAT;
  return result;
}

}  // namespace miren::platform
