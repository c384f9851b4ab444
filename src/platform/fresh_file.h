// Files the launcher creates itself, such as a download's ".part": always a
// new file of its own, whatever stood at the name before.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace miren::platform {

// A file open for writing, from its first byte. Closed (without checking)
// when it goes.
class FreshFile {
 public:
  virtual ~FreshFile() = default;
  // False when not every byte could be written (a full disk, a quota).
  virtual bool Write(const char* data, std::size_t size) = 0;
  // Closes the file; false when the last writes did not reach the disk.
  virtual bool Close() = 0;
};

// Removes the file or link at `path` (never what a link points to; another
// name of a hard-linked file keeps its contents), then creates a new, empty
// file there exclusively, following no link. Null when either step fails,
// for instance because a folder stands at the name.
std::unique_ptr<FreshFile> CreateFreshFile(const std::string& path);

}  // namespace miren::platform
