// A web root to publish into, inside a temporary folder of its own, so that
// the staging folder publish makes beside it goes when the test ends.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/temp_dir.h"

namespace miren::testing {

class ScopedWebRoot {
 public:
  ScopedWebRoot() : path_(parent_.Native("web") + platform::kNativeSeparator) {
    platform::CreateFolder(parent_.Native("web"));
  }

  // The web root's native path with its trailing separator.
  const std::string& path() const { return path_; }
  std::string Native(std::string_view relativePath) const {
    return parent_.Native("web/" + std::string(relativePath));
  }
  // Where publish keeps its lock and temporaries.
  std::string Staging(std::string_view relativePath = "") const {
    return relativePath.empty() ? parent_.Native("web.publishing")
                                : parent_.Native("web.publishing/" + std::string(relativePath));
  }

 private:
  ScopedTempDir parent_;
  std::string path_;
};

}  // namespace miren::testing
