#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/build_settings.h"
#include "gamefiles/rijndael.h"
#include "gamefiles/sha256.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

std::string RisingBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  return bytes;
}

void Key(CRijndael* cipher, int mode, int padding = CRijndael::kPadZeros, int blockSize = 16) {
  const std::string key = "0123456789abcdefghijklmnopqrstuv";
  cipher->SetKey(1, key.data(), 32, nullptr, 32, blockSize, mode, padding);
}

std::string Digest(const CRijndael& cipher) {
  std::string digest(CSHA::kDigestSize, '\0');
  cipher.KeyDigest(digest.data());
  return digest;
}

TEST(RijndaelFilesTest, KeyDigestCoversPrefixKeyAndSettings) {
  CRijndael cipher;
  Key(&cipher, CRijndael::kModeCbc, CRijndael::kPadCount, 24);
  const std::string message = std::string(build_settings::kKeyDigestPrefix) +
                              "0123456789abcdefghijklmnopqrstuv" + "24" + "32" + "1" + "2";
  CSHA sha;
  sha.AddData(message.data(), static_cast<int>(message.size()));
  std::string expected(CSHA::kDigestSize, '\0');
  sha.FinalDigest(expected.data());
  EXPECT_EQ(Digest(cipher), expected);

  CRijndael otherMode;
  Key(&otherMode, CRijndael::kModeEcb, CRijndael::kPadCount, 24);
  EXPECT_NE(Digest(otherMode), expected);
}

TEST(RijndaelFilesTest, FilesRoundTripThroughTheirChunks) {
  testing::ScopedTempDir dir;
  for (size_t size : {size_t{0}, size_t{1}, size_t{384}, size_t{1000}, size_t{5000}}) {
    for (int mode : {CRijndael::kModeEcb, CRijndael::kModeCbc, CRijndael::kModeCfb}) {
      SCOPED_TRACE(std::to_string(size) + "/" + std::to_string(mode));
      const std::string plain = RisingBytes(size);
      testing::WriteTestFile(dir.path(), "plain.bin", plain);
      CRijndael cipher;
      Key(&cipher, mode);
      cipher.EncryptFile(dir.Native("plain.bin"), dir.Native("sealed.bin"));
      const std::string sealed = testing::ReadTestFile(dir.Native("sealed.bin"));
      const size_t padded = cipher.PaddedLength(size);
      ASSERT_EQ(sealed.size(), 32 + padded);
      EXPECT_EQ(sealed.substr(0, 32), Digest(cipher));
      if (size != 0) {
        // One message from the initial chain, whatever the chunking.
        std::string whole = plain + std::string(padded - size, '\0');
        std::string expected(padded, '\0');
        cipher.RestartChain();
        cipher.Encrypt(whole.data(), expected.data(), padded);
        EXPECT_EQ(sealed.substr(32), expected);
      }
      cipher.DecryptFile(dir.Native("sealed.bin"), dir.Native("opened.bin"));
      EXPECT_EQ(testing::ReadTestFile(dir.Native("opened.bin")),
                plain + std::string(padded - size, '\0'));
    }
  }
}

TEST(RijndaelFilesTest, RefusesWrongFilesAndKeys) {
  testing::ScopedTempDir dir;
  testing::WriteTestFile(dir.path(), "plain.bin", RisingBytes(100));
  CRijndael cipher;
  Key(&cipher, CRijndael::kModeEcb);
  cipher.EncryptFile(dir.Native("plain.bin"), dir.Native("sealed.bin"));
  CRijndael otherKey;
  otherKey.SetKey(1, "another key text", 16, nullptr, 16, 16, 0, 0);
  testing::WriteTestFile(dir.path(), "short.bin", "tiny");

  const std::string plain = dir.Native("plain.bin");
  const std::string sealed = dir.Native("sealed.bin");
  const std::string out = dir.Native("out.bin");
  const std::string missing = dir.Native("missing.bin");
  const std::string noFolder = dir.Native("no/such/out.bin");
  struct Case {
    const char* name;
    CRijndael* cipher;
    bool decrypt;
    std::string in;
    std::string out;
    std::string message;
  };
  const Case cases[] = {
      {"same file", &cipher, false, plain, plain,
       "FileCrypt ERROR: The same File for Input and Output " + plain},
      {"missing input", &cipher, true, missing, out,
       "FileCrypt ERROR: Cannot open File " + missing},
      {"output cannot be made", &cipher, false, plain, noFolder,
       "FileCrypt ERROR: Cannot open File " + noFolder},
      {"other key", &otherKey, true, sealed, out,
       "FileCrypt ERROR: File " + sealed + " cannot be Correctly Decrypted!"},
      {"no header", &cipher, true, dir.Native("short.bin"), out,
       "FileCrypt ERROR: File " + dir.Native("short.bin") + " cannot be Correctly Decrypted!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      if (c.decrypt) {
        c.cipher->DecryptFile(c.in, c.out);
      } else {
        c.cipher->EncryptFile(c.in, c.out);
      }
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  CRijndael unkeyed;
  char digest[32];
  EXPECT_THROW(unkeyed.KeyDigest(digest), std::runtime_error);
  EXPECT_THROW(unkeyed.EncryptFile(plain, out), std::runtime_error);
}

}  // namespace
}  // namespace miren
