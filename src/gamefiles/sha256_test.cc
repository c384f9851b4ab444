/*
 * Checks SHA-256 digests against known answers and the refusal of empty input. Each message goes
 * in whole and then twice in uneven pieces through the same object, so the tests also cover pieces
 * that do not line up with 64-byte blocks and the reset that `FinalDigest` performs.
 */
#include "gamefiles/sha256.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/hex.h"

namespace miren {
namespace {

std::string Digest(CSHA* sha) {
  char out[CSHA::kDigestSize];
  sha->FinalDigest(out);
  return testing::HexText(std::string_view(out, sizeof out));
}

TEST(ShaTest, MatchesThePublishedDigests) {
  struct Case {
    std::string message;
    const char* digest;
  };
  // The 56-byte message leaves no room in its 64-byte block for the end mark and the 8-byte
  // length, so its padding needs a second block.
  const Case cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 10));
    CSHA whole;
    whole.AddData(c.message.data(), static_cast<int>(c.message.size()));
    EXPECT_EQ(Digest(&whole), c.digest);
    // Added in uneven pieces, then again after the reset of FinalDigest.
    for (int round = 0; round < 2; ++round) {
      CSHA* sha = &whole;
      for (size_t at = 0; at < c.message.size(); at += 1 + at % 97) {
        // The loop step is the same 1 + at % 97, so pieces join without gaps: the 56-byte message
        // goes in as 1, 2, 4, 8, 16 and, cut from 32, 25 bytes.
        const size_t piece = std::min<size_t>(1 + at % 97, c.message.size() - at);
        sha->AddData(c.message.data() + at, static_cast<int>(piece));
      }
      EXPECT_EQ(Digest(sha), c.digest);
    }
  }
}

TEST(ShaTest, RefusesEmptyInputAndAnEmptyMessage) {
  CSHA sha;
  try {
    sha.AddData("x", 0);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "FileCrypt ERROR: in CSHA::AddData(), Data Length should be > 0!");
  }
  char out[CSHA::kDigestSize];
  try {
    // The refused call above must not count as data, or this would return a digest.
    sha.FinalDigest(out);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "FileCrypt ERROR: in CSHA::FinalDigest(), No data Added before call!");
  }
}

}  // namespace
}  // namespace miren
