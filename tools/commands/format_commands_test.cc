/*
 * Tests pack, unpack, encrypt and decrypt by running the commands in-process on files in a
 * temporary folder. Successful output is read back twice, through the launcher's readers and
 * through the reverse command, so a writer and its counterpart cannot agree on a format that the
 * launcher does not read. Failing runs are checked for their exit code, a fragment of the message
 * and the absence of the output file. The remaining tests cover the encrypt command's warnings and
 * the version field at the head of an encrypted file.
 */
#include <gtest/gtest.h>

#include "gamefiles/encrypted_text_file.h"
#include "gamefiles/ini_document.h"
#include "gamefiles/packed_container.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/commands/command_result.h"
#include "tools/release/format_writers.h"

namespace miren::tools {
namespace {

using miren::testing::PathExists;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

// Returns the content after the launcher's reader has unwrapped any container, where ReadTestFile
// gives the bytes as they lie on disk. A failed read is recorded with EXPECT because ASSERT cannot
// be used in a function that returns a value.
std::string ReadAsLauncher(const std::string& path) {
  std::vector<std::uint8_t> data;
  EXPECT_TRUE(ReadWholeFile(path, &data)) << path;
  return std::string(data.begin(), data.end());
}

TEST(PackCommandTest, RoundTripsEveryKindThroughTheLaunchersReader) {
  ScopedTempDir dir;
  // The contents are empty, a single byte, long and repetitive, and binary. The last needs its
  // explicit length because it starts with a zero byte; its "QZT1" is not at the start, so it must
  // not be taken for a container.
  const std::string contents[] = {"", "a", std::string(100000, 'r'),
                                  std::string("\0\x01QZT1 binary\xff", 15)};
  // No option, stored, and a low and a high zstd level, the two levels written in the two forms
  // the parser accepts.
  const std::vector<Arguments> modes = {{}, {"--stored"}, {"--zstd", "1"}, {"--zstd=22"}};
  for (size_t c = 0; c < std::size(contents); ++c) {
    for (const Arguments& mode : modes) {
      SCOPED_TRACE(std::to_string(c) + " " + (mode.empty() ? "default" : mode[0]));
      WriteTestFile(dir.path(), "in", contents[c]);
      Arguments args = {dir.Native("in"), dir.Native("packed")};
      args.insert(args.end(), mode.begin(), mode.end());
      const CommandResult pack = RunCommand(RunPackCommand, args);
      ASSERT_EQ(pack.exit, kExitOk) << pack.err;
      const std::string packed = ReadTestFile(dir.Native("packed"));
      // Only --stored selects the other magic; the default and both levels give "QZT2".
      EXPECT_EQ(packed.substr(0, 4), mode == Arguments{"--stored"} ? "QZT1" : "QZT2");
      EXPECT_EQ(ReadAsLauncher(dir.Native("packed")), contents[c]);

      const CommandResult unpack =
          RunCommand(RunUnpackCommand, {dir.Native("packed"), dir.Native("out")});
      ASSERT_EQ(unpack.exit, kExitOk) << unpack.err;
      EXPECT_EQ(ReadTestFile(dir.Native("out")), contents[c]);

      // The same input packs to the same bytes, so clients fetch nothing new.
      ASSERT_EQ(RunCommand(RunPackCommand, args).exit, kExitOk);
      EXPECT_EQ(ReadTestFile(dir.Native("packed")), packed);
    }
  }
}

TEST(PackCommandTest, BadInputLeavesNoOutput) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "in", "text");
  std::string container;
  std::string error;
  // A real container is needed here, since pack has to recognise it as one and refuse to wrap it
  // again.
  ASSERT_TRUE(BuildContainer("content", ContainerKind::kZstd, 3, &container, &error));
  WriteTestFile(dir.path(), "packed", container);
  const struct {
    const char* name;
    Arguments args;
    int exit;
    const char* message;
  } kCases[] = {
      {"missing input", {dir.Native("nope"), dir.Native("out")}, kExitFailed, "cannot read"},
      {"already packed", {dir.Native("packed"), dir.Native("out")}, kExitFailed, "already"},
      {"level 0", {dir.Native("in"), dir.Native("out"), "--zstd", "0"}, kExitUsage, "--zstd"},
      {"level word", {dir.Native("in"), dir.Native("out"), "--zstd", "max"}, kExitUsage, "--zstd"},
      {"both kinds",
       {dir.Native("in"), dir.Native("out"), "--zstd", "3", "--stored"},
       kExitUsage,
       "not both"},
      {"one path", {dir.Native("in")}, kExitUsage, "IN and OUT"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CommandResult run = RunCommand(RunPackCommand, c.args);
    EXPECT_EQ(run.exit, c.exit);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // All cases share one folder and none may create "out", so a file left by one case would also
    // fail those after it.
    EXPECT_FALSE(PathExists(dir.Native("out")));
  }
}

TEST(UnpackCommandTest, RefusesDamagedContainersWhole) {
  ScopedTempDir dir;
  std::string stored;
  std::string compressed;
  std::string error;
  ASSERT_TRUE(BuildContainer("hello world", ContainerKind::kStored, 0, &stored, &error));
  ASSERT_TRUE(BuildContainer(std::string(5000, 'z'), ContainerKind::kZstd, 3, &compressed, &error));
  // Byte 4 is the first one after the four-byte magic and belongs to the recorded length, so the
  // header no longer matches the content.
  std::string wrongLength = compressed;
  wrongLength[4] = static_cast<char>(wrongLength[4] + 1);
  std::string flipped = compressed;
  // XOR with a nonzero value is certain to change the byte, whatever the compressor put there.
  // Only the damage matters, not the resulting value.
  flipped[20] = static_cast<char>(flipped[20] ^ 0x55);
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } kCases[] = {
      {"truncated stored", stored.substr(0, stored.size() - 1), "damaged"},
      {"truncated compressed", compressed.substr(0, compressed.size() - 3), "damaged"},
      {"wrong length", wrongLength, "damaged"},
      {"flipped byte", flipped, "damaged"},
      {"plain text", "just text, no container", "not a packed container"},
      {"magic only", "QZT2", "not a packed container"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteTestFile(dir.path(), "in", c.bytes);
    const CommandResult run = RunCommand(RunUnpackCommand, {dir.Native("in"), dir.Native("out")});
    // Damage and a wrong kind of file both exit with kExitFailed; the message alone tells them
    // apart. A bare "QZT2" falls on the second side because it is shorter than a header.
    EXPECT_EQ(run.exit, kExitFailed);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(PathExists(dir.Native("out")));
  }
}

TEST(EncryptCommandTest, EveryVersionReadsBackThroughTheLaunchersReaders) {
  ScopedTempDir dir;
  const std::string text = "[Patch]\r\nUrl = http://127.0.0.1:1/\r\n; a note\r\nThreads = 12\r\n";
  WriteTestFile(dir.path(), "plain.ini", text);
  for (const char* version : {"1", "2", "3", "4", "5"}) {
    SCOPED_TRACE(version);
    const CommandResult encrypt = RunCommand(
        RunEncryptCommand, {dir.Native("plain.ini"), dir.Native("enc.ini"), "--version", version});
    ASSERT_EQ(encrypt.exit, kExitOk) << encrypt.err;
    const std::string encrypted = ReadTestFile(dir.Native("enc.ini"));
    // The digit character minus '0' gives the version as a byte: "3" becomes 3, followed by three
    // zero bytes, a little-endian 32-bit number.
    EXPECT_EQ(encrypted.substr(0, 4),
              std::string(1, static_cast<char>(*version - '0')) + std::string(3, '\0'));
    // The text is padded up to whole 16-byte blocks behind the 4-byte version. Here 60 bytes of
    // text become (60 + 15) / 16 = 4 blocks, so 64 + 4 = 68 bytes.
    EXPECT_EQ(encrypted.size(), 4 + (text.size() + 15) / 16 * 16);

    CIniDocument document;
    ASSERT_TRUE(document.Load(dir.Native("enc.ini")));
    EXPECT_TRUE(document.encrypted());
    // The fallback of 0 differs from the stored 12, so a missing or garbled key cannot pass for a
    // right answer.
    EXPECT_EQ(document.GetInt("Patch", "Threads", 0), 12);

    const CommandResult decrypt =
        RunCommand(RunDecryptCommand, {dir.Native("enc.ini"), dir.Native("back.ini")});
    ASSERT_EQ(decrypt.exit, kExitOk) << decrypt.err;
    // Byte equality holds because this text already has the shape decrypt writes: no empty lines,
    // and "\r\n" after every line.
    EXPECT_EQ(ReadTestFile(dir.Native("back.ini")), text);
    EXPECT_NE(decrypt.out.find("encrypted, version " + std::string(version)), std::string::npos);
  }
}

// Decrypt writes lines, not raw bytes: "\n" and a lone "\r" both end a line, empty lines vanish,
// and each line is given "\r\n", the unfinished last one too. The result must not depend on how
// the input was wrapped.
TEST(DecryptCommandTest, ReadsPlainAndPackedFormsAlike) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "plain.txt", "one\n\ntwo\rthree");
  ASSERT_EQ(RunCommand(RunEncryptCommand, {dir.Native("plain.txt"), dir.Native("enc")}).exit,
            kExitOk);
  // Two layers, a container around encrypted text, which decrypt has to take off in one run.
  ASSERT_EQ(RunCommand(RunPackCommand, {dir.Native("enc"), dir.Native("packed-enc")}).exit,
            kExitOk);
  ASSERT_EQ(
      RunCommand(RunPackCommand, {dir.Native("plain.txt"), dir.Native("packed-plain"), "--stored"})
          .exit,
      kExitOk);
  for (const char* name : {"plain.txt", "enc", "packed-enc", "packed-plain"}) {
    SCOPED_TRACE(name);
    const CommandResult run = RunCommand(RunDecryptCommand, {dir.Native(name), dir.Native("out")});
    ASSERT_EQ(run.exit, kExitOk) << run.err;
    EXPECT_EQ(ReadTestFile(dir.Native("out")), "one\r\ntwo\r\nthree\r\n");
  }
}

TEST(EncryptCommandTest, RefusesWhatWouldNotReadBack) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "plain", "text");
  // Built with the writer itself, so the refusal of a second encryption is tested without relying
  // on the encrypt command.
  WriteTestFile(dir.path(), "enc", EncryptTextFile(2, "text"));
  std::string container;
  std::string error;
  ASSERT_TRUE(BuildContainer("text", ContainerKind::kStored, 0, &container, &error));
  WriteTestFile(dir.path(), "packed", container);
  const struct {
    const char* name;
    Arguments args;
    int exit;
    const char* message;
  } kCases[] = {
      {"version 0",
       {dir.Native("plain"), dir.Native("out"), "--version", "0"},
       kExitUsage,
       "1 to 5"},
      {"version 6",
       {dir.Native("plain"), dir.Native("out"), "--version", "6"},
       kExitUsage,
       "1 to 5"},
      {"encrypted twice", {dir.Native("enc"), dir.Native("out")}, kExitFailed, "already encrypted"},
      {"packed input", {dir.Native("packed"), dir.Native("out")}, kExitFailed, "packed container"},
      {"missing", {dir.Native("nope"), dir.Native("out")}, kExitFailed, "cannot read"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CommandResult run = RunCommand(RunEncryptCommand, c.args);
    EXPECT_EQ(run.exit, c.exit);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(PathExists(dir.Native("out")));
  }
  WriteTestFile(dir.path(), "bad-version", std::string("\x07\0\0\0garbage", 11));
  // One byte short, so the container is still recognisable but no longer complete; decrypt must
  // fail without leaving a file, as it does for a missing input.
  std::string damaged = container;
  damaged.pop_back();
  WriteTestFile(dir.path(), "damaged", damaged);
  for (const char* name : {"nope", "damaged"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RunCommand(RunDecryptCommand, {dir.Native(name), dir.Native("out")}).exit,
              kExitFailed);
    EXPECT_FALSE(PathExists(dir.Native("out")));
  }
}

TEST(EncryptCommandTest, WarnsAboutWhatTheLauncherReadsDifferently) {
  ScopedTempDir dir;
  const std::string longest(4094, 'x');
  const struct {
    const char* name;
    std::string text;
    const char* warning;  // empty when there is none
  } kCases[] = {
      {"plain lines", "[A]\r\nk = v\r\n", ""},
      {"longest whole line", "[A]\r\n" + longest + "\r\n", ""},
      {"one byte more", "[A]\r\n\r\n" + longest + "y\r\n", "line 3 is longer than 4094 bytes"},
      {"long last line", "[A]\n" + longest + longest, "line 2 is longer than 4094 bytes"},
      {"zero byte", std::string("[A]\r\nk = \0v\r\n", 12), "holds zero bytes"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteTestFile(dir.path(), "plain", c.text);
    const CommandResult run =
        RunCommand(RunEncryptCommand, {dir.Native("plain"), dir.Native("enc")});
    // A warning does not stop the encryption, so these cases still succeed.
    ASSERT_EQ(run.exit, kExitOk) << run.err;
    if (*c.warning == '\0') {
      // The whole error stream must be empty, so an unexpected warning of another kind fails as
      // well.
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    }
  }
}

// The version is recognised only from four full bytes holding 1 to 5. Three bytes are too few, 6
// is out of range, and the first four characters of plain text such as "[ini]" form a number far
// above 5, so plain text is not mistaken for encrypted.
TEST(EncryptTextFileTest, AnEmptyTextIsTheVersionAlone) {
  EXPECT_EQ(EncryptTextFile(3, ""), std::string("\x03\0\0\0", 4));
  EXPECT_EQ(EncryptionVersionOf(std::string("\x05\0\0\0", 4)), 5);
  EXPECT_EQ(EncryptionVersionOf(std::string("\x06\0\0\0", 4)), std::nullopt);
  EXPECT_EQ(EncryptionVersionOf(std::string("\x01\0\0", 3)), std::nullopt);
  EXPECT_EQ(EncryptionVersionOf("[ini]"), std::nullopt);
}

}  // namespace
}  // namespace miren::tools
