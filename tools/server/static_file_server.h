// A small HTTP server that hands out the files of one folder, for trying a
// release on this machine. It answers GET and HEAD only (405 for any other
// method), never lists folders, and serves nothing outside the folder: no
// "..", no hidden path tricks and no symbolic links, so a link inside the
// folder cannot expose the rest of the disk. A single byte range is served
// clamped to the file; a range past its end gets 416, and one whose If-Range
// is not the file's Last-Modified gets the whole file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace miren::tools {

struct ServedRequest {
  std::string method;
  std::string path;  // as requested, decoded
  int status = 0;
  std::uint64_t bytes = 0;  // body bytes announced
};

class StaticFileServer {
 public:
  using RequestLog = std::function<void(const ServedRequest&)>;

  StaticFileServer();
  ~StaticFileServer();  // stops the server
  StaticFileServer(const StaticFileServer&) = delete;
  StaticFileServer& operator=(const StaticFileServer&) = delete;

  // Serves the regular files under `root` (a native folder path) on
  // `bindAddress`:`port`; port 0 takes any free port. `log` (may be empty) is
  // called once per request, on the server's threads. False with an error
  // text when the folder cannot be opened or the address cannot be bound.
  bool Start(const std::string& root, const std::string& bindAddress, int port, RequestLog log,
             std::string* error);

  // Files whose path (as requested) starts with `prefix` never change
  // their bytes: their answers say any cache may keep them for a year.
  // Before Start.
  void SetImmutablePrefix(std::string prefix);

  // The port listened on, once started.
  int port() const;

  // Stops listening and waits for the server's threads. Idempotent.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace miren::tools
