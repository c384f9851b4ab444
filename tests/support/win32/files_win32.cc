#include <gtest/gtest.h>
#include <windows.h>
// Names of ours that the system's headers turn into macros.
#undef GetFileAttributes

#include <algorithm>

#include "platform/files.h"
#include "platform/win32/wide.h"
#include "tests/support/files.h"

namespace miren::testing {
namespace {

std::string Join(const std::string& root, std::string_view relativePath) {
  std::string path = root;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  for (char c : relativePath) path.push_back(c == '/' ? '\\' : c);
  return path;
}

void MakeFolders(const std::string& path) {
  for (size_t i = 3; i < path.size(); ++i) {
    if (path[i] == '\\') platform::CreateFolder(path.substr(0, i));
  }
  platform::CreateFolder(path);
}

void ListInto(const std::string& root, const std::string& prefix, std::vector<std::string>* files) {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(root, &entries);
  for (const platform::FolderEntry& entry : entries) {
    if (entry.attributes.isReparsePoint) continue;
    if (entry.attributes.isFolder) {
      ListInto(root + "\\" + entry.name, prefix + entry.name + "\\", files);
    } else {
      files->push_back(prefix + entry.name);
    }
  }
}

}  // namespace

void WriteTestFile(const std::string& root, std::string_view relativePath,
                   std::string_view contents) {
  const std::string path = Join(root, relativePath);
  const size_t slash = path.rfind('\\');
  if (slash != std::string::npos && slash > 2) MakeFolders(path.substr(0, slash));
  ASSERT_TRUE(platform::WriteWholeFile(path, std::string(contents))) << "cannot write " << path;
}

std::string ReadTestFile(const std::string& path) {
  std::string contents;
  platform::ReadWholeFile(path, &contents);
  return contents;
}

// The entry itself, a link too (even one whose target is gone).
bool PathExists(const std::string& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(platform::WidePath(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return GetFileAttributesW(platform::WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  FindClose(search);
  return true;
}

void MakeFolder(const std::string& root, std::string_view relativePath) {
  MakeFolders(Join(root, relativePath));
}

void MakeSymlink(const std::string& target, const std::string& linkPath) {
  const DWORD attributes = GetFileAttributesW(platform::WidePath(target).c_str());
  const DWORD flags =
      (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
          ? SYMBOLIC_LINK_FLAG_DIRECTORY
          : 0;
  ASSERT_TRUE(CreateSymbolicLinkW(platform::WidePath(linkPath).c_str(),
                                  platform::WidePath(target).c_str(), flags))
      << "cannot link " << linkPath;
}

void SetReadOnly(const std::string& path) {
  const std::wstring wide = platform::WidePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
  SetFileAttributesW(wide.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
}

void MakeNamedPipe(const std::string&) {}

std::vector<std::string> ListTreeFiles(const std::string& root) {
  std::vector<std::string> files;
  std::string folder = root;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  ListInto(folder, "", &files);
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace miren::testing
