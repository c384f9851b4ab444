// The block cipher of encrypted game text files: Rijndael with 16-, 24- or
// 32-byte blocks and keys, in ECB, CBC or CFB mode. With 16-byte blocks it is
// AES. Misuse is reported by throwing std::runtime_error with a fixed text;
// the settings the game files use never raise one, except encrypting nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace miren {

class CRijndael {
 public:
  static constexpr int kModeEcb = 0;
  static constexpr int kModeCbc = 1;
  static constexpr int kModeCfb = 2;

  static constexpr int kPadZeros = 0;
  static constexpr int kPadSpaces = 1;
  static constexpr int kPadCount = 2;  // each pad byte holds the number of pad bytes

  static constexpr int kMaxBlockSize = 32;
  static constexpr int kMaxKeyLength = 32;

  CRijndael() = default;
  ~CRijndael();
  CRijndael(const CRijndael&) = delete;
  CRijndael& operator=(const CRijndael&) = delete;

  // `version` is the game file encryption version: from 5 on the key text is
  // transformed first. The key repeats the key text up to `keyLength` bytes.
  // `chain` holds at least `blockSize` bytes (nullptr: all zero). A failed
  // call leaves an earlier key and its settings in place.
  void SetKey(int version, const char* keyText, int keyTextLength, const char* chain, int keyLength,
              int blockSize, int mode, int padding);

  // `n` is a non-zero multiple of the block size. `in` and `out` may be the
  // same buffer. The CBC/CFB chain carries over between calls.
  void Encrypt(const char* in, char* out, std::size_t n);
  void Decrypt(const char* in, char* out, std::size_t n);

  void RestartChain();

  int GetBlockSize() const;

  // `n` rounded up to a multiple of the block size.
  std::size_t PaddedLength(std::size_t n) const;

  // Pads `buffer` from byte `n` up to PaddedLength(n) and returns that length.
  std::size_t Pad(char* buffer, std::size_t n) const;

  // Encrypts `n` bytes padded to PaddedLength(n) into `out` (which has room
  // for that many), as one message from the initial chain.
  void EncryptPadded(const char* in, char* out, std::size_t n);

  // Decrypts `n` bytes in place as one message from the initial chain.
  void DecryptBuffer(char* buffer, std::size_t n);

  // SHA-256 of the digest prefix, the key and the settings: 32 bytes.
  void KeyDigest(char* out) const;

  // Whole files: a 32-byte KeyDigest header, then the file encrypted in
  // 384-byte chunks from the initial chain, the last chunk padded. Decrypting
  // checks the header and keeps the padding.
  void EncryptFile(const std::string& inName, const std::string& outName);
  void DecryptFile(const std::string& inName, const std::string& outName);

 private:
  void CheckInitialized() const;
  void CheckLength(std::size_t n) const;
  void ExpandKey();
  void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
  void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
  void EncryptBlock16(const std::uint8_t* in, std::uint8_t* out) const;
  void DecryptBlock16(const std::uint8_t* in, std::uint8_t* out) const;

  bool initialized_ = false;
  int blockSize_ = 16;
  int keyLength_ = 16;
  int mode_ = kModeEcb;
  int padding_ = kPadZeros;
  int rounds_ = 0;
  std::uint8_t key_[kMaxKeyLength] = {};
  std::uint32_t encryptKeys_[15][8] = {};
  std::uint32_t decryptKeys_[15][8] = {};
  std::uint8_t initialChain_[kMaxBlockSize] = {};
  std::uint8_t chain_[kMaxBlockSize] = {};
};

}  // namespace miren
