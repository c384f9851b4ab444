#include "gamefiles/rijndael.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/hex.h"

namespace miren {
namespace {

using testing::HexText;

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Keys the cipher with `key` used as is (version 1 applies no transform).
void SetRawKey(CRijndael* cipher, const std::string& key, int blockSize, int mode,
               const std::string& chain = std::string(32, '\0')) {
  cipher->SetKey(1, key.data(), static_cast<int>(key.size()), chain.data(),
                 static_cast<int>(key.size()), blockSize, mode, CRijndael::kPadZeros);
}

std::string Encrypt(CRijndael* cipher, const std::string& plain) {
  std::string out(plain.size(), '\0');
  cipher->Encrypt(plain.data(), out.data(), plain.size());
  return out;
}

std::string Decrypt(CRijndael* cipher, const std::string& encrypted) {
  std::string out(encrypted.size(), '\0');
  cipher->Decrypt(encrypted.data(), out.data(), encrypted.size());
  return out;
}

// A plain byte-by-byte Rijndael for any block and key size, written straight
// from the definition (S-box found by searching for inverses), to check the
// table-driven cipher where no published vectors exist.
class ReferenceRijndael {
 public:
  ReferenceRijndael(const std::string& key, int blockSize) : columns_(blockSize / 4) {
    for (int x = 0; x < 256; ++x) {
      int inverse = 0;
      for (int y = 1; y < 256 && x != 0; ++y) {
        if (Multiply(static_cast<uint8_t>(x), static_cast<uint8_t>(y)) == 1) inverse = y;
      }
      uint8_t s = 0x63;
      for (int bit = 0; bit < 8; ++bit) {
        const int v =
            ((inverse >> bit) ^ (inverse >> ((bit + 4) % 8)) ^ (inverse >> ((bit + 5) % 8)) ^
             (inverse >> ((bit + 6) % 8)) ^ (inverse >> ((bit + 7) % 8))) &
            1;
        s ^= static_cast<uint8_t>(v << bit);
      }
      sbox_[x] = s;
    }
    const int keyWords = static_cast<int>(key.size()) / 4;
    rounds_ = std::max(keyWords, columns_) + 6;
    const int total = columns_ * (rounds_ + 1);
    words_.resize(static_cast<size_t>(total) * 4);
    for (size_t i = 0; i < key.size(); ++i) words_[i] = static_cast<uint8_t>(key[i]);
    uint8_t roundConstant = 1;
    for (int i = keyWords; i < total; ++i) {
      uint8_t temp[4];
      for (int b = 0; b < 4; ++b) temp[b] = words_[(i - 1) * 4 + b];
      if (i % keyWords == 0) {
        const uint8_t first = temp[0];
        for (int b = 0; b < 3; ++b) temp[b] = sbox_[temp[b + 1]];
        temp[3] = sbox_[first];
        temp[0] ^= roundConstant;
        roundConstant = Multiply(roundConstant, 2);
      } else if (keyWords > 6 && i % keyWords == 4) {
        for (uint8_t& b : temp) b = sbox_[b];
      }
      for (int b = 0; b < 4; ++b) words_[i * 4 + b] = words_[(i - keyWords) * 4 + b] ^ temp[b];
    }
  }

  std::string EncryptBlock(const std::string& block) const {
    std::vector<uint8_t> state(block.begin(), block.end());  // state[4 * column + row]
    AddRoundKey(&state, 0);
    for (int round = 1; round <= rounds_; ++round) {
      for (uint8_t& b : state) b = sbox_[b];
      const int shifts[4] = {0, 1, columns_ == 8 ? 3 : 2, columns_ == 8 ? 4 : 3};
      std::vector<uint8_t> shifted(state.size());
      for (int c = 0; c < columns_; ++c) {
        for (int r = 0; r < 4; ++r)
          shifted[4 * c + r] = state[4 * ((c + shifts[r]) % columns_) + r];
      }
      state = shifted;
      if (round != rounds_) {
        for (int c = 0; c < columns_; ++c) {
          const uint8_t* a = &state[4 * c];
          const uint8_t mixed[4] = {
              static_cast<uint8_t>(Multiply(a[0], 2) ^ Multiply(a[1], 3) ^ a[2] ^ a[3]),
              static_cast<uint8_t>(a[0] ^ Multiply(a[1], 2) ^ Multiply(a[2], 3) ^ a[3]),
              static_cast<uint8_t>(a[0] ^ a[1] ^ Multiply(a[2], 2) ^ Multiply(a[3], 3)),
              static_cast<uint8_t>(Multiply(a[0], 3) ^ a[1] ^ a[2] ^ Multiply(a[3], 2))};
          for (int r = 0; r < 4; ++r) state[4 * c + r] = mixed[r];
        }
      }
      AddRoundKey(&state, round);
    }
    return std::string(state.begin(), state.end());
  }

 private:
  static uint8_t Multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (b & (1 << bit)) product ^= a;
      a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0));
    }
    return product;
  }

  void AddRoundKey(std::vector<uint8_t>* state, int round) const {
    for (size_t i = 0; i < state->size(); ++i) (*state)[i] ^= words_[round * columns_ * 4 + i];
  }

  int columns_;
  int rounds_ = 0;
  uint8_t sbox_[256];
  std::vector<uint8_t> words_;
};

std::string PatternBytes(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed * 7 + 3) & 0xff);
  return bytes;
}

TEST(RijndaelTest, MatchesTheAesKnownAnswers) {
  struct Case {
    const char* key;
    const char* expected;
  };
  // The example vectors of the AES standard, one per key size.
  const Case cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  const std::string plain = FromHex("00112233445566778899aabbccddeeff");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    CRijndael cipher;
    SetRawKey(&cipher, FromHex(c.key), 16, CRijndael::kModeEcb);
    const std::string encrypted = Encrypt(&cipher, plain);
    EXPECT_EQ(HexText(encrypted), c.expected);
    EXPECT_EQ(Decrypt(&cipher, encrypted), plain);
  }
}

TEST(RijndaelTest, ChainedModesMatchTheirKnownAnswers) {
  struct Case {
    int mode;
    const char* expected;
  };
  // Two blocks of the published AES-128 examples for the chained modes.
  const Case cases[] = {
      {CRijndael::kModeEcb, "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
      {CRijndael::kModeCbc, "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
      {CRijndael::kModeCfb, "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"},
  };
  const std::string key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  const std::string chain = FromHex("000102030405060708090a0b0c0d0e0f") + std::string(16, '\0');
  const std::string plain =
      FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CRijndael cipher;
    SetRawKey(&cipher, key, 16, c.mode, chain);
    EXPECT_EQ(HexText(Encrypt(&cipher, plain)), c.expected);

    // The chain carries over between calls, and RestartChain starts afresh.
    cipher.RestartChain();
    const std::string first = Encrypt(&cipher, plain.substr(0, 16));
    const std::string second = Encrypt(&cipher, plain.substr(16));
    EXPECT_EQ(HexText(first + second), c.expected);

    cipher.RestartChain();
    EXPECT_EQ(Decrypt(&cipher, FromHex(c.expected)), plain);
    cipher.RestartChain();
    std::string inPlace = FromHex(c.expected);
    cipher.Decrypt(inPlace.data(), inPlace.data(), inPlace.size());
    EXPECT_EQ(inPlace, plain);
  }
}

TEST(RijndaelTest, EveryBlockAndKeySizeMatchesTheTextbookCipherAndRoundTrips) {
  for (int blockSize : {16, 24, 32}) {
    for (int keyLength : {16, 24, 32}) {
      SCOPED_TRACE("block " + std::to_string(blockSize) + " key " + std::to_string(keyLength));
      const std::string key = PatternBytes(static_cast<size_t>(keyLength), keyLength);
      const std::string plain = PatternBytes(static_cast<size_t>(blockSize) * 3, blockSize);
      CRijndael cipher;
      SetRawKey(&cipher, key, blockSize, CRijndael::kModeEcb);
      const std::string encrypted = Encrypt(&cipher, plain);
      const ReferenceRijndael reference(key, blockSize);
      for (size_t at = 0; at < plain.size(); at += static_cast<size_t>(blockSize)) {
        EXPECT_EQ(
            HexText(encrypted.substr(at, static_cast<size_t>(blockSize))),
            HexText(reference.EncryptBlock(plain.substr(at, static_cast<size_t>(blockSize)))));
      }
      EXPECT_EQ(Decrypt(&cipher, encrypted), plain);
      for (int mode : {CRijndael::kModeCbc, CRijndael::kModeCfb}) {
        SetRawKey(&cipher, key, blockSize, mode, PatternBytes(32, 99));
        const std::string chained = Encrypt(&cipher, plain);
        EXPECT_NE(chained, encrypted);
        cipher.RestartChain();
        EXPECT_EQ(Decrypt(&cipher, chained), plain);
      }
    }
  }
}

TEST(RijndaelTest, ShortKeyTextRepeatsToTheKeyLength) {
  CRijndael shortText;
  shortText.SetKey(1, "abc", 3, nullptr, 16, 16, CRijndael::kModeEcb, CRijndael::kPadZeros);
  CRijndael fullKey;
  SetRawKey(&fullKey, "abcabcabcabcabca", 16, CRijndael::kModeEcb);
  const std::string plain = PatternBytes(32, 1);
  EXPECT_EQ(Encrypt(&shortText, plain), Encrypt(&fullKey, plain));
}

TEST(RijndaelTest, VersionFiveTransformsTheKeyTextAndEarlierVersionsDoNot) {
  const std::string keyText = "0123456789abcdefghijklmnopqrstuv";
  const std::string plain = PatternBytes(64, 5);
  CRijndael version1;
  SetRawKey(&version1, keyText, 16, CRijndael::kModeEcb);
  CRijndael version4;
  version4.SetKey(4, keyText.data(), 32, nullptr, 32, 16, CRijndael::kModeEcb,
                  CRijndael::kPadZeros);
  CRijndael version5;
  version5.SetKey(5, keyText.data(), 32, nullptr, 32, 16, CRijndael::kModeEcb,
                  CRijndael::kPadZeros);
  EXPECT_EQ(Encrypt(&version4, plain), Encrypt(&version1, plain));
  const std::string encrypted = Encrypt(&version5, plain);
  EXPECT_NE(encrypted, Encrypt(&version1, plain));
  EXPECT_EQ(Decrypt(&version5, encrypted), plain);
}

TEST(RijndaelTest, PaddingFillsUpToTheNextBlockOnly) {
  struct Case {
    int padding;
    size_t length;
    size_t padded;
    char fill;
  };
  const Case cases[] = {
      {CRijndael::kPadZeros, 0, 0, 0},        {CRijndael::kPadZeros, 32, 32, 0},
      {CRijndael::kPadZeros, 33, 48, '\0'},   {CRijndael::kPadSpaces, 1, 16, ' '},
      {CRijndael::kPadCount, 20, 32, '\x0c'}, {CRijndael::kPadCount, 31, 32, '\x01'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.padding) + "/" + std::to_string(c.length));
    CRijndael cipher;
    cipher.SetKey(1, "k", 1, nullptr, 16, 16, CRijndael::kModeEcb, c.padding);
    EXPECT_EQ(cipher.PaddedLength(c.length), c.padded);
    std::string buffer(64, 'x');
    EXPECT_EQ(cipher.Pad(buffer.data(), c.length), c.padded);
    EXPECT_EQ(buffer.substr(c.length, c.padded - c.length),
              std::string(c.padded - c.length, c.fill));
    EXPECT_EQ(buffer.substr(c.padded), std::string(64 - c.padded, 'x'));
  }
}

TEST(RijndaelTest, EncryptPaddedIsOneZeroPaddedMessage) {
  CRijndael cipher;
  SetRawKey(&cipher, "qwertyuiopasdfgh", 16, CRijndael::kModeCbc);
  const std::string text = "twenty-one bytes here";
  std::string out(cipher.PaddedLength(text.size()), '\0');
  ASSERT_EQ(out.size(), 32u);
  Encrypt(&cipher, PatternBytes(16, 3));  // moves the chain on
  cipher.EncryptPadded(text.data(), out.data(), text.size());

  std::string roundTrip = out;
  Encrypt(&cipher, PatternBytes(16, 4));
  cipher.DecryptBuffer(roundTrip.data(), roundTrip.size());
  EXPECT_EQ(roundTrip, text + std::string(11, '\0'));
}

TEST(RijndaelTest, EcbBufferDecryptsTheSameWholeOrBlockByBlock) {
  CRijndael cipher;
  SetRawKey(&cipher, PatternBytes(32, 8), 16, CRijndael::kModeEcb);
  const std::string plain = PatternBytes(4096, 9);
  const std::string encrypted = Encrypt(&cipher, plain);
  std::string whole = encrypted;
  cipher.DecryptBuffer(whole.data(), whole.size());
  std::string pieces = encrypted;
  for (size_t at = 0; at < pieces.size(); at += 16) cipher.DecryptBuffer(&pieces[at], 16);
  EXPECT_EQ(whole, plain);
  EXPECT_EQ(pieces, plain);
}

void ExpectError(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), message);
  }
}

TEST(RijndaelTest, MisuseRaisesItsMessage) {
  const char* key = "0123456789abcdef";
  struct Case {
    const char* name;
    std::function<void(CRijndael*)> call;
    std::string message;
  };
  const std::string blockSize = "Illegal Block Size!";
  const Case cases[] = {
      {"no key text", [](CRijndael* c) { c->SetKey(1, nullptr, 16, nullptr, 16, 16, 0, 0); },
       "FileCrypt ERROR: No Key DataSpecified!"},
      {"empty key text", [&](CRijndael* c) { c->SetKey(1, key, 0, nullptr, 16, 16, 0, 0); },
       "FileCrypt ERROR: Key Data Length should be > 0!"},
      {"key length 20", [&](CRijndael* c) { c->SetKey(1, key, 16, nullptr, 20, 16, 0, 0); },
       "Illegal Key Length!"},
      {"block size 20", [&](CRijndael* c) { c->SetKey(1, key, 16, nullptr, 16, 20, 0, 0); },
       blockSize},
      {"mode 3", [&](CRijndael* c) { c->SetKey(1, key, 16, nullptr, 16, 16, 3, 0); },
       "FileCrypt ERROR: Illegal Operation Mode!"},
      {"mode -1", [&](CRijndael* c) { c->SetKey(1, key, 16, nullptr, 16, 16, -1, 0); },
       "FileCrypt ERROR: Illegal Operation Mode!"},
      {"padding 3", [&](CRijndael* c) { c->SetKey(1, key, 16, nullptr, 16, 16, 0, 3); },
       "FileCrypt ERROR: Illegal Padding Mode!"},
      {"encrypt 0 bytes",
       [](CRijndael* c) {
         char buffer[32] = {};
         c->Encrypt(buffer, buffer, 0);
       },
       blockSize},
      {"encrypt 20 bytes",
       [](CRijndael* c) {
         char buffer[32] = {};
         c->Encrypt(buffer, buffer, 20);
       },
       blockSize},
      {"decrypt 17 bytes",
       [](CRijndael* c) {
         char buffer[32] = {};
         c->Decrypt(buffer, buffer, 17);
       },
       blockSize},
      {"encrypt nothing padded",
       [](CRijndael* c) {
         char out[16] = {};
         c->EncryptPadded("", out, 0);
       },
       blockSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRijndael cipher;
    cipher.SetKey(1, key, 16, nullptr, 16, 16, CRijndael::kModeEcb, CRijndael::kPadZeros);
    const std::string plain = PatternBytes(16, 2);
    const std::string before = Encrypt(&cipher, plain);
    ExpectError([&] { c.call(&cipher); }, c.message);
    // A refused call leaves the key and settings as they were.
    EXPECT_EQ(Encrypt(&cipher, plain), before);
  }
}

TEST(RijndaelTest, NothingWorksBeforeAKeyIsSet) {
  const std::string message = "FileCrypt ERROR: Encryption/Decryption Object not Initialized!";
  char buffer[16] = {};
  const std::function<void(CRijndael*)> calls[] = {
      [&](CRijndael* c) { c->Encrypt(buffer, buffer, 16); },
      [&](CRijndael* c) { c->Decrypt(buffer, buffer, 16); },
      [&](CRijndael* c) { c->EncryptPadded(buffer, buffer, 5); },
      [&](CRijndael* c) { c->DecryptBuffer(buffer, 16); },
      [&](CRijndael* c) { c->RestartChain(); },
      [&](CRijndael* c) { c->GetBlockSize(); },
      [&](CRijndael* c) { c->PaddedLength(5); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(i);
    CRijndael cipher;
    ExpectError([&] { calls[i](&cipher); }, message);
  }
  CRijndael refused;
  ExpectError([&] { refused.SetKey(1, "k", 1, nullptr, 20, 16, 0, 0); }, "Illegal Key Length!");
  ExpectError([&] { refused.RestartChain(); }, message);
}

}  // namespace
}  // namespace miren
