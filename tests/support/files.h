// File helpers for test fixtures. Relative paths may use '\' or '/'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace miren::testing {

// Writes a file, creating its parent folders.
void WriteTestFile(const std::string& root, std::string_view relativePath,
                   std::string_view contents);
std::string ReadTestFile(const std::string& path);
bool PathExists(const std::string& path);
void MakeFolder(const std::string& root, std::string_view relativePath);
void MakeSymlink(const std::string& target, const std::string& linkPath);
void SetReadOnly(const std::string& path);
// A named pipe (FIFO) at `path`, which a reader must never wait on. Windows
// folders cannot hold one: there nothing is made and the path stays missing,
// which the same checks must refuse too.
void MakeNamedPipe(const std::string& path);
// Every regular file under `root`, as sorted '\'-separated relative paths.
std::vector<std::string> ListTreeFiles(const std::string& root);

}  // namespace miren::testing
