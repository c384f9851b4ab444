// A file held open by this process the way Windows holds the files a
// running program uses: others may read it, and with `allowRename` rename or
// delete it (as with a loaded program or library), but never write it.
// POSIX file systems have no such lock: there the file is only kept open.
#pragma once

#include <cstdint>
#include <string>

namespace miren::testing {

class HeldFile {
 public:
  HeldFile(const std::string& path, bool allowRename);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool held() const { return handle_ != -1; }

 private:
  std::intptr_t handle_ = -1;
};

}  // namespace miren::testing
