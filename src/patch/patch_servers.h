// The servers a run takes files from: "[Patch] Url" first, then the
// "[Patch] Mirrors" in order, and how each has fared. A file goes to the
// first server still in use; a server that fails it is skipped for that
// file, which goes on to the next. A server that fails three requests in a
// row is left for the rest of the run. With one server nothing is ever
// left: its own retries decide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure_kind.h"

namespace miren {

inline constexpr int kServerFailuresToLeave = 3;

// What "[Patch] Mirrors" and "[Patch] MaxKBps" add to "[Patch] Url".
struct PatchServerSettings {
  std::vector<std::string> mirrors;  // tried in order after the Url
  std::uint32_t maxKBps = 0;         // KiB/s for the whole run; 0: no cap
  bool delta = true;                 // files with a chunk index are built from chunks
};

// The mirrors of "[Patch] Mirrors": base URLs separated by blanks, tabs or
// commas, each trimmed; anything that is no web URL is dropped.
std::vector<std::string> ParseMirrorList(std::string_view value);

// Threads share it: every call is guarded.
class PatchServers {
 public:
  // `baseUrls` starts with the primary; empty URLs are dropped.
  explicit PatchServers(std::vector<std::string> baseUrls);

  std::size_t size() const { return urls_.size(); }
  const std::string& Url(std::size_t server) const { return urls_[server]; }

  void Succeeded(std::size_t server);
  // The third failure in a row leaves the server, with `failure` as the reason.
  void Failed(std::size_t server, const Failure& failure);
  // The failure that left the server; none while it is in use.
  std::optional<Failure> LeftFor(std::size_t server) const;

 private:
  struct Health {
    int failuresInRow = 0;
    std::optional<Failure> left;
  };
  std::vector<std::string> urls_;
  mutable std::mutex mutex_;
  std::vector<Health> health_;  // guarded by mutex_
};

// One file's way through the servers: each at most once, in order, those
// left skipped. Shared by the threads that fetch the file's chunks.
class FileServers {
 public:
  explicit FileServers(PatchServers& servers);

  PatchServers& servers() { return servers_; }

  // The server to ask now; false when every server failed this file.
  bool Current(std::size_t* server);
  void Succeeded(std::size_t server);
  // Counted against the server and skipped for this file.
  void Failed(std::size_t server, const Failure& failure);

  // Why the file could not be had: the failure of the first server (its
  // own for this file, or the one that left it).
  Failure FirstFailure() const;

 private:
  PatchServers& servers_;
  mutable std::mutex mutex_;
  std::vector<std::optional<Failure>> failed_;  // guarded by mutex_
};

}  // namespace miren
