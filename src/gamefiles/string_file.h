// Line reader of game text files, in any of their three forms: plain text,
// encrypted text (a 4-byte version, then cipher blocks) and a packed container
// holding either. Lines come without their line ends; empty lines are never
// delivered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/warning_sink.h"
#include "gamefiles/rijndael.h"
#include "platform/file_stream.h"

namespace miren {

class CBaseString {
 public:
  virtual ~CBaseString() = default;
  virtual void Close() = 0;
  virtual void Rewind() = 0;
  // The line number (non-zero) when a line was delivered, 0 at the end.
  virtual std::uint32_t GetNextLine(std::string* text) = 0;
  virtual std::uint32_t SkipLine() = 0;
  // The line as a zero-terminated byte string in `buffer` of `size` bytes.
  virtual std::uint32_t ReadLine(char* buffer, int size) = 0;
};

class CStringFile final : public CBaseString {
 public:
  // `bufferSize` is the size of the read buffer and of the longest line
  // (one byte of it is the terminator). A line cut because it is longer
  // goes on as the next line, with a warning to `warnings`.
  explicit CStringFile(int bufferSize, WarningSink warnings = {});
  ~CStringFile() override;
  CStringFile(const CStringFile&) = delete;
  CStringFile& operator=(const CStringFile&) = delete;

  // True when the file is open and ready for reading; false with the reason
  // in *error (when given). An encrypted file must begin with a version
  // number from 1 to 5.
  bool Open(const std::string& path, bool encrypted, std::string* error = nullptr);

  // Why reading ended before the end of the file (the cipher failed); empty
  // when it reached the end.
  const std::string& error() const { return readError_; }

  void Close() override;
  // Back to the first line (after the version of an encrypted source).
  void Rewind() override;
  std::uint32_t GetNextLine(std::string* text) override;
  std::uint32_t SkipLine() override;
  std::uint32_t ReadLine(char* buffer, int size) override;

 private:
  bool IsOpen() const { return file_.isOpen() || memoryMode_; }
  std::size_t ReadSource(char* out, std::size_t count);
  void SeekSource(std::size_t position);
  void Refill();
  void WarnLineTooLong(int size) const;

  int bufferSize_;
  WarningSink warnings_;
  int bytesInBuffer_;
  std::uint32_t lineCounter_ = 0;
  std::uint32_t bufferPosition_ = 0;
  std::vector<char> buffer_;
  std::vector<char> lineBuffer_;
  bool encrypted_ = false;
  int version_ = -1;
  std::string fileName_;
  CRijndael cipher_;
  platform::FileStream file_;
  std::vector<std::uint8_t> unpacked_;
  bool memoryMode_ = false;
  std::uint64_t memoryPosition_ = 0;
  std::string readError_;
};

}  // namespace miren
