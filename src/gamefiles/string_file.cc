#include "gamefiles/string_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "gamefiles/cipher_call.h"
#include "gamefiles/encrypted_text_file.h"
#include "gamefiles/packed_container.h"

namespace miren {
namespace {

constexpr std::size_t kLongestFileName = 259;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

std::size_t RoundUpToBlock(int size) {
  return static_cast<std::size_t>((size + kTextFileBlockSize - 1) / kTextFileBlockSize *
                                  kTextFileBlockSize);
}

}  // namespace

// A buffer of fewer than 2 bytes could not hold one byte and its terminator.
CStringFile::CStringFile(int bufferSize, WarningSink warnings)
    : bufferSize_(std::max(bufferSize, 2)),
      warnings_(std::move(warnings)),
      bytesInBuffer_(bufferSize_),
      buffer_(RoundUpToBlock(bufferSize_)),
      lineBuffer_(static_cast<std::size_t>(bufferSize_)) {}

CStringFile::~CStringFile() { Close(); }

bool CStringFile::Open(const std::string& path, bool encrypted, std::string* error) {
  Close();
  std::string ignored;
  std::string& why = error != nullptr ? *error : ignored;
  if (!IsRegularFile(path) || !file_.Open(path, platform::FileStream::Mode::kRead)) {
    why = "cannot read " + path;
    return false;
  }
  std::uint8_t magic[4];
  const std::size_t probed = file_.Read(magic, sizeof magic);
  if (HasContainerMagic(magic, probed)) {
    file_.Close();
    if (!ReadWholeFile(path, &unpacked_)) {
      why = path + " is a damaged packed container";
      return false;
    }
    memoryMode_ = true;
    memoryPosition_ = 0;
  } else if (!file_.Seek(0)) {
    file_.Close();
    why = "cannot read " + path;
    return false;
  }
  encrypted_ = encrypted;
  fileName_ = path.substr(0, kLongestFileName);
  if (!encrypted) return true;

  char versionBytes[4];
  const std::size_t got = ReadSource(versionBytes, sizeof versionBytes);
  const std::optional<int> version = EncryptionVersionOf(std::string_view(versionBytes, got));
  if (!version) {
    SeekSource(0);
    why = path + " does not begin with an encryption version from 1 to 5";
    return false;
  }
  if (!SetTextFileKey(*version, &cipher_, &why)) {
    SeekSource(0);
    return false;
  }
  version_ = *version;
  return true;
}

void CStringFile::Close() {
  file_.Close();
  unpacked_.clear();
  unpacked_.shrink_to_fit();
  memoryMode_ = false;
  memoryPosition_ = 0;
  lineCounter_ = 0;
  bufferPosition_ = 0;
  encrypted_ = false;
  version_ = -1;
  readError_.clear();
}

void CStringFile::Rewind() {
  lineCounter_ = 0;
  bufferPosition_ = 0;
  // An encrypted source starts its text after the version bytes.
  SeekSource(encrypted_ && version_ > 0 ? 4 : 0);
}

std::size_t CStringFile::ReadSource(char* out, std::size_t count) {
  if (memoryMode_) {
    const std::uint64_t left =
        memoryPosition_ < unpacked_.size() ? unpacked_.size() - memoryPosition_ : 0;
    const std::size_t copied = static_cast<std::size_t>(std::min<std::uint64_t>(count, left));
    if (copied != 0) std::memcpy(out, unpacked_.data() + memoryPosition_, copied);
    memoryPosition_ += copied;
    return copied;
  }
  if (!file_.isOpen()) return 0;
  return file_.Read(out, count);
}

void CStringFile::SeekSource(std::size_t position) {
  if (memoryMode_) {
    memoryPosition_ = position;
  } else if (file_.isOpen()) {
    file_.Seek(position);
  }
}

void CStringFile::Refill() {
  const std::size_t wanted =
      encrypted_ ? RoundUpToBlock(bufferSize_) : static_cast<std::size_t>(bufferSize_);
  const std::size_t got = ReadSource(buffer_.data(), wanted);
  if (encrypted_ && got != 0) {
    // A truncated last block decrypts to noise either way; clearing its tail
    // keeps that noise the same from run to run.
    std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(got),
              buffer_.begin() + static_cast<std::ptrdiff_t>(wanted), '\0');
    // Text the cipher could not decode is not delivered: reading ends here.
    if (!CallCipher([&] { cipher_.DecryptBuffer(buffer_.data(), wanted); }, &readError_)) {
      bytesInBuffer_ = 0;
      bufferPosition_ = 0;
      return;
    }
  }
  bytesInBuffer_ = static_cast<int>(got);
  bufferPosition_ = 0;
}

void CStringFile::WarnLineTooLong(int size) const {
  if (!warnings_) return;
  char text[260];
  std::snprintf(text, sizeof text,
                "CStringFile::m_pBuffer Not enough. File:%s, Line:%u(Over Char Number:%d)",
                fileName_.c_str(), lineCounter_, size);
  warnings_(text);
}

std::uint32_t CStringFile::ReadLine(char* out, int size) {
  if (!IsOpen() || size < 2) return 0;
  // An encrypted file whose version was refused has no key to read with.
  if (encrypted_ && version_ < 0) return 0;
  if (!readError_.empty()) return 0;
  out[0] = '\0';
  int count = 0;
  const auto available = [this] {
    return bufferPosition_ < static_cast<std::uint32_t>(bytesInBuffer_);
  };
  // A used-up buffer is refilled; at the end of the source the refill reads
  // nothing, and whatever was collected is the last line.
  for (;;) {
    if (lineCounter_ == 0 || !available()) {
      Refill();
      if (bytesInBuffer_ == 0) {
        if (count == 0) {
          lineCounter_ = 0;
          return 0;
        }
        out[count] = '\0';
        // A delivered line always has a non-zero number.
        if (lineCounter_ == 0) lineCounter_ = 1;
        return lineCounter_;
      }
    }
    while (available()) {
      if (count + 1 == size) {
        ++lineCounter_;
        WarnLineTooLong(size);
        out[count] = '\0';
        return lineCounter_;  // the byte that did not fit starts the next line
      }
      const char c = buffer_[bufferPosition_];
      if (!IsLineBreak(c)) {
        out[count++] = c;
      } else {
        if (bufferPosition_ + 1 < static_cast<std::uint32_t>(bytesInBuffer_) &&
            IsLineBreak(buffer_[bufferPosition_ + 1])) {
          // Two break bytes are one line break; before any text, an empty line.
          if (out[0] == '\0') ++lineCounter_;
          ++bufferPosition_;
        }
        if (out[0] != '\0') {
          out[count] = '\0';
          return ++lineCounter_;  // the next call starts on the break byte
        }
      }
      ++bufferPosition_;
    }
  }
}

std::uint32_t CStringFile::GetNextLine(std::string* text) {
  text->clear();
  const std::uint32_t line = ReadLine(lineBuffer_.data(), bufferSize_);
  if (line != 0) text->assign(lineBuffer_.data(), std::strlen(lineBuffer_.data()));
  return line;
}

std::uint32_t CStringFile::SkipLine() { return ReadLine(lineBuffer_.data(), bufferSize_); }

}  // namespace miren
