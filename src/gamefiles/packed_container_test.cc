#include "gamefiles/packed_container.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/build_settings.h"
#include "gamefiles/container_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/hex.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zstd_frames.h"

namespace miren {
namespace {

using testing::MakeContainer;
using testing::MakeStoredContainer;

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string Compressed(const std::string& content, std::uint32_t length) {
  return MakeContainer("QZT2", length, testing::CompressZstdFrame(content));
}

TEST(PackedContainerTest, AnythingButAContainerIsLeftAsItIs) {
  const std::string cases[] = {
      "",
      "plain text\r\nkey=value",
      "QZT1 short",  // a magic, but not a whole header
      "QZT3" + std::string(20, 'x'),
      "qzt1" + std::string(20, 'x'),
      std::string("\x01\x00\x00\x00", 4) + std::string(28, 'e'),
  };
  for (const std::string& input : cases) {
    SCOPED_TRACE(input);
    std::vector<std::uint8_t> data = Bytes(input);
    EXPECT_TRUE(Unpack(&data));
    EXPECT_EQ(Text(data), input);
  }
}

TEST(PackedContainerTest, UnpacksWellFormedContainers) {
  const std::string text = "[Launcher]\r\nUrl = http://example.test/\r\n";
  std::string large;
  for (int i = 0; i < 20000; ++i) large += "line " + std::to_string(i) + "\r\n";
  struct Case {
    const char* name;
    std::string container;
    std::string content;
  };
  const Case cases[] = {
      {"stored", MakeStoredContainer(text), text},
      {"stored, empty", MakeContainer("QZT1", 0, ""), ""},
      {"stored, zero bytes", MakeStoredContainer(std::string(40, '\0')), std::string(40, '\0')},
      {"compressed", Compressed(text, static_cast<std::uint32_t>(text.size())), text},
      {"compressed, large", Compressed(large, static_cast<std::uint32_t>(large.size())), large},
      {"compressed, a mebibyte of zeros", Compressed(std::string(1 << 20, '\0'), 1 << 20),
       std::string(1 << 20, '\0')},
      {"compressed, empty", Compressed("", 0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> data = Bytes(c.container);
    ASSERT_TRUE(Unpack(&data));
    EXPECT_EQ(Text(data), c.content);
  }
}

TEST(PackedContainerTest, RefusesDamagedContainersWhole) {
  const std::string text = "some content that is long enough to compress a little";
  const std::uint32_t size = static_cast<std::uint32_t>(text.size());
  const std::string trailingJunk = testing::CompressZstdFrame(text) + "junk after the frame";
  std::string truncatedFrame = testing::CompressZstdFrame(text);
  truncatedFrame.resize(truncatedFrame.size() - 3);
  // A frame that declares almost 2 GiB of content in 13 bytes.
  const std::string hugeClaim("\x28\xb5\x2f\xfd\xa0\xfe\xff\xff\x7f\x09\x00\x00x", 13);
  // 64 KiB that could hold 2 GiB (one-byte blocks repeated make that much)
  // but holds one raw block of 65530 bytes and ends there: refused without
  // room for the claim ever being taken.
  std::string plausibleClaim("\x28\xb5\x2f\xfd\x80\x38\xfe\xff\xff\x7f", 10);
  const std::uint32_t rawBlock = 65530u << 3;  // a raw block, not the last
  for (int i = 0; i < 3; ++i) plausibleClaim.push_back(static_cast<char>(rawBlock >> (8 * i)));
  plausibleClaim.append(65530, 'r');
  struct Case {
    const char* name;
    std::string container;
  };
  const Case cases[] = {
      {"stored, length 5 without payload", MakeContainer("QZT1", 5, "")},
      {"stored, length one short", MakeContainer("QZT1", size - 1, text)},
      {"stored, length one long", MakeContainer("QZT1", size + 1, text)},
      {"compressed, length one short", Compressed(text, size - 1)},
      {"compressed, length one long", Compressed(text, size + 1)},
      {"compressed, no payload", MakeContainer("QZT2", 0, "")},
      {"compressed, length 2^31 - 1", Compressed(text, 2147483647u)},
      {"compressed, length 2^32 - 1", Compressed(text, 0xffffffffu)},
      {"compressed, no content size in the frame",
       MakeContainer("QZT2", size, testing::CompressZstdFrame(text, false))},
      {"compressed, junk after the frame", MakeContainer("QZT2", size, trailingJunk)},
      {"compressed, truncated frame", MakeContainer("QZT2", size, truncatedFrame)},
      {"compressed, not a frame", MakeContainer("QZT2", size, text)},
      {"compressed, impossible size claim", MakeContainer("QZT2", 0x7ffffffe, hugeClaim)},
      {"compressed, 2 GiB claimed by 64 KiB that stop short",
       MakeContainer("QZT2", 0x7ffffffe, plausibleClaim)},
      {"compressed, not scrambled",
       "QZT2" + Compressed(text, size).substr(4, 12) + testing::CompressZstdFrame(text)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> data = Bytes(c.container);
    EXPECT_FALSE(Unpack(&data));
    EXPECT_TRUE(data.empty());
  }
}

TEST(PackedContainerTest, ScramblingTwiceRestoresTheBytes) {
  const std::string original = "The quick brown fox jumps over the lazy dog";
  std::string bytes = original;
  auto* data = reinterpret_cast<std::uint8_t*>(bytes.data());
  Scramble(data, bytes.size(), 7, 9);
  EXPECT_NE(bytes, original);
  std::string otherParameters = original;
  Scramble(reinterpret_cast<std::uint8_t*>(otherParameters.data()), otherParameters.size(), 7, 10);
  EXPECT_NE(otherParameters, bytes);
  Scramble(data, bytes.size(), 7, 9);
  EXPECT_EQ(bytes, original);
}

TEST(PackedContainerTest, ScramblerKeepsItsShippedKeystream) {
  // Containers made by the packer depend on these exact bytes.
  const std::uint8_t shipped[16] = {0x0f, 0x1d, 0x41, 0x94, 0x2a, 0xe8, 0xe5, 0x59,
                                    0x2f, 0xa9, 0xfd, 0x6d, 0xa1, 0xc9, 0x58, 0x48};
  if (!std::equal(std::begin(shipped), std::end(shipped),
                  std::begin(build_settings::kContainerScramblerKey))) {
    GTEST_SKIP() << "built with a container key of its own";
  }
  std::string bytes = "Hello, container";
  Scramble(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(), 0x01020304, 0xa0b0c0d0);
  EXPECT_EQ(testing::HexText(bytes), "a8e17c4dd26bf382591d710f1181920c");
}

TEST(PackedContainerTest, ReadWholeFileUnpacksOrPassesThrough) {
  testing::ScopedTempDir dir;
  const std::string text = "alpha\r\nbeta";
  testing::WriteTestFile(dir.path(), "plain.ini", text);
  testing::WriteTestFile(dir.path(), "empty.ini", "");
  testing::WriteTestFile(dir.path(), "stored.ini", MakeStoredContainer(text));
  testing::WriteTestFile(dir.path(), "packed.ini",
                         Compressed(text, static_cast<std::uint32_t>(text.size())));
  testing::WriteTestFile(dir.path(), "broken.ini", MakeContainer("QZT1", 99, text));
  testing::MakeFolder(dir.path(), "folder.ini");
  testing::MakeNamedPipe(dir.Native("pipe.ini"));
  struct Case {
    const char* file;
    bool ok;
    std::string content;
  };
  const Case cases[] = {
      {"plain.ini", true, text},  {"empty.ini", true, ""},   {"stored.ini", true, text},
      {"packed.ini", true, text}, {"broken.ini", false, ""}, {"missing.ini", false, ""},
      {"folder.ini", false, ""},  {"pipe.ini", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::uint8_t> data = Bytes("left over");
    EXPECT_EQ(ReadWholeFile(dir.Native(c.file), &data), c.ok);
    EXPECT_EQ(Text(data), c.content);
  }
}

TEST(PackedContainerTest, ReadWholeFileRefusesFilesOverTheSizeLimit) {
  // A sparse file one byte over the limit whose header is consistent with
  // its size: only the size check stands between it and a 2 GiB read.
  testing::ScopedTempDir dir;
  const std::uintmax_t size = 2147483647;
  testing::WriteTestFile(dir.path(), "huge.ini",
                         MakeContainer("QZT1", static_cast<std::uint32_t>(size - 16), ""));
  std::filesystem::resize_file(dir.Native("huge.ini"), size);
  std::vector<std::uint8_t> data = Bytes("left over");
  EXPECT_FALSE(ReadWholeFile(dir.Native("huge.ini"), &data));
  EXPECT_TRUE(data.empty());
}

}  // namespace
}  // namespace miren
