// The cipher's whole-file operations and its key digest.
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/build_settings.h"
#include "gamefiles/double_buffering.h"
#include "gamefiles/rijndael.h"
#include "gamefiles/sha256.h"
#include "platform/file_stream.h"

namespace miren {
namespace {

constexpr int kStreamBufferSize = 1024;
constexpr int kChunkSize = 384;  // a multiple of every block size

using platform::FileStream;

void OpenBoth(const std::string& inName, const std::string& outName, FileStream* in,
              FileStream* out) {
  if (inName == outName) {
    throw std::runtime_error("FileCrypt ERROR: The same File for Input and Output " + inName);
  }
  if (!in->Open(inName, FileStream::Mode::kRead)) {
    throw std::runtime_error("FileCrypt ERROR: Cannot open File " + inName);
  }
  if (!out->Open(outName, FileStream::Mode::kWrite)) {
    throw std::runtime_error("FileCrypt ERROR: Cannot open File " + outName);
  }
}

}  // namespace

void CRijndael::KeyDigest(char* out) const {
  CheckInitialized();
  CSHA sha;
  sha.AddData(build_settings::kKeyDigestPrefix.data(),
              static_cast<int>(build_settings::kKeyDigestPrefix.size()));
  sha.AddData(reinterpret_cast<const char*>(key_), keyLength_);
  char settings[64];
  const int length =
      std::snprintf(settings, sizeof settings, "%d%d%d%d", blockSize_, keyLength_, mode_, padding_);
  sha.AddData(settings, length);
  sha.FinalDigest(out);
}

void CRijndael::EncryptFile(const std::string& inName, const std::string& outName) {
  CheckInitialized();
  FileStream in;
  FileStream out;
  OpenBoth(inName, outName, &in, &out);
  char digest[CSHA::kDigestSize];
  KeyDigest(digest);
  out.Write(digest, sizeof digest);
  RestartChain();
  CDoubleBuffering reader(in, kStreamBufferSize, kChunkSize);
  char chunk[kChunkSize];
  char encrypted[kChunkSize];
  while (int got = reader.GetData(chunk)) {
    const std::size_t length = Pad(chunk, static_cast<std::size_t>(got));
    Encrypt(chunk, encrypted, length);
    out.Write(encrypted, length);
  }
}

void CRijndael::DecryptFile(const std::string& inName, const std::string& outName) {
  CheckInitialized();
  FileStream in;
  FileStream out;
  OpenBoth(inName, outName, &in, &out);
  char expected[CSHA::kDigestSize];
  KeyDigest(expected);
  char header[CSHA::kDigestSize];
  if (in.Read(header, sizeof header) != sizeof header ||
      std::memcmp(header, expected, sizeof header) != 0) {
    throw std::runtime_error("FileCrypt ERROR: File " + inName + " cannot be Correctly Decrypted!");
  }
  RestartChain();
  CDoubleBuffering reader(in, kStreamBufferSize, kChunkSize);
  char chunk[kChunkSize];
  char plain[kChunkSize];
  while (int got = reader.GetData(chunk)) {
    Decrypt(chunk, plain, static_cast<std::size_t>(got));
    out.Write(plain, static_cast<std::size_t>(got));
  }
}

}  // namespace miren
