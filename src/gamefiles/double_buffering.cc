#include "gamefiles/double_buffering.h"

#include <algorithm>
#include <stdexcept>

namespace miren {

CDoubleBuffering::CDoubleBuffering(platform::FileStream& in, int size, int chunkSize)
    : in_(in), half_(size / 2), chunkSize_(chunkSize) {
  if (size % 2 != 0) throw std::runtime_error("CDoubleBuffering: m_iSize should be Even Number!");
  if (!in.isOpen() || in.failed()) {
    throw std::runtime_error("CDoubleBuffering: Referenced File not Opened or in Bad State!");
  }
  if (chunkSize <= 0 || chunkSize > half_) {
    throw std::runtime_error("CDoubleBuffering: Illegal Construction Data!");
  }
  buffer_.resize(static_cast<size_t>(size));
  FillFreeSpace();
}

void CDoubleBuffering::FillFreeSpace() {
  const int size = static_cast<int>(buffer_.size());
  while (!exhausted_ && available_ < size) {
    const int end = (begin_ + available_) % size;
    const int room = end >= begin_ && available_ != size ? size - end : begin_ - end;
    const int got =
        static_cast<int>(in_.Read(buffer_.data() + end, static_cast<std::size_t>(room)));
    available_ += got;
    if (got < room) exhausted_ = true;
  }
}

int CDoubleBuffering::GetData(char* out, int length) {
  if (length == -1) length = chunkSize_;
  if (length <= 0 || length > half_) {
    throw std::runtime_error("CDoubleBuffering::GetData(): Illegal iDataLen!");
  }
  // A chunk that reaches into the other half has it refilled first.
  if (available_ < length) FillFreeSpace();
  const int size = static_cast<int>(buffer_.size());
  const int delivered = std::min(length, available_);
  const int first = std::min(delivered, size - begin_);
  std::copy_n(buffer_.data() + begin_, first, out);
  std::copy_n(buffer_.data(), delivered - first, out + first);
  begin_ = (begin_ + delivered) % size;
  available_ -= delivered;
  return delivered;
}

}  // namespace miren
