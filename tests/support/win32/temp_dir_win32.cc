#include <gtest/gtest.h>
#include <windows.h>
// Names of ours that the system's headers turn into macros.
#undef DeleteFile

#include <atomic>
#include <vector>

#include "platform/files.h"
#include "platform/win32/wide.h"
#include "tests/support/temp_dir.h"

namespace miren::testing {
namespace {

void RemoveTree(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(folder, &entries);
  for (const platform::FolderEntry& entry : entries) {
    const std::string path = folder + "\\" + entry.name;
    platform::ClearReadOnly(path);
    if (entry.attributes.isFolder && !entry.attributes.isReparsePoint) {
      RemoveTree(path);
    } else if (!platform::DeleteFile(path)) {
      platform::RemoveFolder(path);  // a link to a folder
    }
  }
  platform::RemoveFolder(folder);
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0) {
    ADD_FAILURE() << "no temporary folder";
    return;
  }
  static std::atomic<unsigned> sequence{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = platform::Utf8FromWide(std::wstring_view(base, length)) +
                                  "miren-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(sequence.fetch_add(1));
    if (CreateDirectoryW(platform::WidePath(candidate).c_str(), nullptr)) {
      path_ = candidate + "\\";
      return;
    }
  }
  ADD_FAILURE() << "cannot create a temporary folder";
}

ScopedTempDir::~ScopedTempDir() {
  if (path_.empty()) return;
  RemoveTree(path_.substr(0, path_.size() - 1));
}

std::string ScopedTempDir::Native(std::string_view relativePath) const {
  std::string native = path_;
  for (char c : relativePath) native.push_back(c == '/' ? '\\' : c);
  return native;
}

}  // namespace miren::testing
