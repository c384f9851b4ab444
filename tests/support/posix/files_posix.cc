/*
 * Creates, reads and lists fixture files through the standard filesystem library. Relative paths
 * go in with either separator and come back from ListTreeFiles with '\', so tests can expect the
 * same text on every platform. A failed write or pipe creation fails the current test, while the
 * filesystem calls that make folders and links or change permissions throw.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/files.h"

namespace miren::testing {
namespace {

std::filesystem::path Join(const std::string& root, std::string_view relativePath) {
  std::string native(relativePath);
  std::replace(native.begin(), native.end(), '\\', '/');
  return std::filesystem::path(root) / native;
}

}  // namespace

void WriteTestFile(const std::string& root, std::string_view relativePath,
                   std::string_view contents) {
  const std::filesystem::path path = Join(root, relativePath);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  // A file that cannot be opened reads as an empty string, so use PathExists to tell a missing
  // file from an empty one.
  contents << in.rdbuf();
  return contents.str();
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a symlink with a missing target still exists.
  return lstat(path.c_str(), &st) == 0;
}

void MakeFolder(const std::string& root, std::string_view relativePath) {
  std::filesystem::create_directories(Join(root, relativePath));
}

void MakeSymlink(const std::string& target, const std::string& linkPath) {
  std::filesystem::create_symlink(target, linkPath);
}

void SetReadOnly(const std::string& path) {
  // Removes only the write bits and leaves the read and execute bits as they were.
  std::filesystem::permissions(path,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
}

void MakeNamedPipe(const std::string& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << "cannot make the pipe " << path;
}

std::vector<std::string> ListTreeFiles(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // is_regular_file follows links, so a link to a file needs the second test to be left out.
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    std::string relative = std::filesystem::relative(entry.path(), root).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    files.push_back(relative);
  }
  // Sorting after the separator change matters: "a0" comes before "a\b", but would come after
  // "a/b".
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace miren::testing
