// An MD5 digest taken piece by piece, for bytes that stream past (a body
// read from the network, a file being copied) and are never held whole.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace miren::platform {

class Md5Stream {
 public:
  Md5Stream();
  ~Md5Stream();
  Md5Stream(const Md5Stream&) = delete;
  Md5Stream& operator=(const Md5Stream&) = delete;

  void Update(std::string_view bytes);
  // The digest of everything given so far as 32 lower-case hexadecimal
  // characters, as ComputeFileMd5 writes it; the stream starts afresh.
  std::string FinishHex();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace miren::platform
