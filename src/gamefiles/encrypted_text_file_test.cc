/*
 * Compares the encrypting writer with the files the test fixtures build for each version, and
 * checks that versions outside the range are refused with a reason.
 */
#include "gamefiles/encrypted_text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "gamefiles/text_file_fixtures.h"

namespace miren {
namespace {

TEST(EncryptTextFileTest, EveryVersionWritesWhatTheReaderKnows) {
  for (int version = 1; version <= 5; ++version) {
    SCOPED_TRACE(version);
    // The texts cover a partly filled block, no text at all and exactly one full block.
    for (const std::string& text :
         {std::string("[A]\r\nx = 1"), std::string(), std::string(16, 'b')}) {
      // Old content must be replaced, not appended to.
      std::string file = "stale";
      std::string error;
      ASSERT_TRUE(EncryptTextFile(version, text, &file, &error)) << error;
      EXPECT_EQ(file, testing::MakeEncryptedTextFile(version, text));
    }
  }
}

// An unknown version has no key: refused with a reason, where it once
// read past the key table.
TEST(EncryptTextFileTest, AVersionWithoutAKeyIsRefused) {
  // Both neighbours of the valid range, a negative number and the largest int.
  for (const int version : {0, 6, -1, 0x7fffffff}) {
    SCOPED_TRACE(version);
    std::string file;
    std::string error;
    EXPECT_FALSE(EncryptTextFile(version, "a=b", &file, &error));
    EXPECT_EQ(error, "no text file key for version " + std::to_string(version));
    CRijndael cipher;
    error.clear();
    EXPECT_FALSE(SetTextFileKey(version, &cipher, &error));
    EXPECT_EQ(error, "no text file key for version " + std::to_string(version));
  }
}

}  // namespace
}  // namespace miren
