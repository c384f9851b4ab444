// Reads a stream in fixed-size chunks through one buffer split in two
// halves: while one half is handed out, the other is refilled.
#pragma once

#include <vector>

#include "platform/file_stream.h"

namespace miren {

class CDoubleBuffering {
 public:
  // `size` (even) is the whole buffer; `chunkSize` (1 to size / 2) the
  // length GetData hands out by default.
  CDoubleBuffering(platform::FileStream& in, int size, int chunkSize);

  // Copies up to `length` bytes (-1: the chunk size; at most half the
  // buffer) into `out` and returns how many; 0 at the end of the stream.
  int GetData(char* out, int length = -1);

 private:
  void FillFreeSpace();

  platform::FileStream& in_;
  std::vector<char> buffer_;
  int half_;
  int chunkSize_;
  int begin_ = 0;      // first buffered byte
  int available_ = 0;  // buffered bytes from begin_, wrapping round
  bool exhausted_ = false;
};

}  // namespace miren
