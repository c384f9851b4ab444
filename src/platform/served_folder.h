// The target's part of the static file server: opening files strictly
// inside the served folder and reading them at an offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace miren::platform {

class ServedFile {
 public:
  virtual ~ServedFile() = default;
  virtual std::uint64_t size() const = 0;
  // Up to `length` bytes from `offset`; false on a read error or at the end.
  virtual bool ReadAt(std::uint64_t offset, char* buffer, std::size_t length, std::size_t* got) = 0;
};

class ServedFolder {
 public:
  virtual ~ServedFolder() = default;
  // The regular file the components name below the folder, each component
  // opened without following links (a link is never served); null when
  // there is none. Components are never empty, "." or "..".
  virtual std::unique_ptr<ServedFile> Open(const std::vector<std::string>& components) const = 0;
};

// Null when the folder cannot be opened.
std::unique_ptr<ServedFolder> OpenServedFolder(const std::string& root);

}  // namespace miren::platform
