/*
 * Reads a file through one sliding buffer, lets the chunker find each cut, hashes the chunk and
 * shows it to the visitor before moving on. The chunk's bytes point into that buffer, and the next
 * refill moves them.
 */
#include "patch/delta/file_cutter.h"

#include <cstring>
#include <memory>

#include "platform/file_stream.h"

namespace miren::delta {

bool CutFile(const std::string& path, const ChunkParams& params, const CutVisitor& visit,
             const std::function<bool()>& stop) {
  return CutFileFrom(path, params, 0, visit, stop);
}

bool CutFileFrom(const std::string& path, const ChunkParams& params, std::uint64_t begin,
                 const CutVisitor& visit, const std::function<bool()>& stop) {
  platform::FileStream file;
  if (!file.Open(path, platform::FileStream::Mode::kRead) || !file.Seek(begin)) return false;
  const Chunker chunker(params);
  // Room for several chunks, so most reads are large and few bytes move.
  const std::size_t capacity = std::size_t{params.maxSize} * 8;
  auto buffer = std::make_unique_for_overwrite<unsigned char[]>(capacity);
  std::size_t start = 0;
  std::size_t end = 0;
  bool atEnd = false;
  std::uint64_t offset = begin;
  for (;;) {
    // Refilled early so that NextCut sees at least maxSize bytes or the file's whole rest;
    // otherwise cuts could depend on where the buffer happened to run out.
    if (!atEnd && end - start < params.maxSize) {
      std::memmove(buffer.get(), buffer.get() + start, end - start);
      end -= start;
      start = 0;
      const std::size_t wanted = capacity - end;
      const std::size_t got = file.Read(buffer.get() + end, wanted);
      if (file.failed()) return false;
      end += got;
      // A short read without failure means the end of the file, so the remaining bytes are cut
      // without further reads.
      atEnd = got < wanted;
    }
    if (start == end) return true;
    const std::size_t length = chunker.NextCut(buffer.get() + start, end - start);
    CutChunk chunk;
    chunk.offset = offset;
    chunk.bytes = std::string_view(reinterpret_cast<const char*>(buffer.get() + start), length);
    if (!platform::ComputeSha256(chunk.bytes.data(), length, &chunk.sha256)) return false;
    if (!visit(chunk)) return false;
    if (stop && stop()) return false;
    start += length;
    offset += length;
  }
}

}  // namespace miren::delta
