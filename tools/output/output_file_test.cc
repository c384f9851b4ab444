// Every command's output path: "-" is standard output, and what is not a
// file is refused before anything is written.
#include "tools/output/output_file.h"

#include <gtest/gtest.h>

#include "platform/image_codec.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/commands/command_result.h"
#include "tools/commands/version_text.h"

namespace miren::tools {
namespace {

using miren::testing::PathExists;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

struct OutputCase {
  const char* name;
  int (*command)(const Arguments&, CommandIo&);
  std::string in;
};

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTestFile(dir_.path(), "plain.txt", "one\ntwo\n");
    ASSERT_EQ(
        RunCommand(RunEncryptCommand, {dir_.Native("plain.txt"), dir_.Native("enc.txt")}).exit,
        kExitOk);
    ASSERT_EQ(RunCommand(RunPackCommand, {dir_.Native("plain.txt"), dir_.Native("packed")}).exit,
              kExitOk);
    platform::Bitmap bitmap(2, 2, platform::PixelFormat::kArgb);
    std::string png;
    std::string error;
    ASSERT_TRUE(platform::EncodePng(bitmap, &png, &error)) << error;
    WriteTestFile(dir_.path(), "art/logos/main.png", png);
  }

  std::vector<OutputCase> Cases() const {
    return {{"pack", RunPackCommand, dir_.Native("plain.txt")},
            {"unpack", RunUnpackCommand, dir_.Native("packed")},
            {"encrypt", RunEncryptCommand, dir_.Native("plain.txt")},
            {"decrypt", RunDecryptCommand, dir_.Native("enc.txt")},
            {"imagepack", RunImagePackCommand, dir_.Native("art")}};
  }

  ScopedTempDir dir_;
};

TEST_F(OutputFileTest, ADashWritesTheSameBytesToStandardOutput) {
  for (const OutputCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const CommandResult toFile = RunCommand(c.command, {c.in, dir_.Native("out.bin")});
    ASSERT_EQ(toFile.exit, kExitOk) << toFile.err;
    const CommandResult toOutput = RunCommand(c.command, {c.in, "-"});
    ASSERT_EQ(toOutput.exit, kExitOk) << toOutput.err;
    // The summary moves to the error stream; the output holds only the bytes.
    EXPECT_EQ(toOutput.out, ReadTestFile(dir_.Native("out.bin")));
    EXPECT_FALSE(toOutput.err.empty());
    EXPECT_FALSE(PathExists(dir_.Native("-")));
  }
}

TEST_F(OutputFileTest, AFolderAsOutputIsRefusedWithNothingWritten) {
  miren::testing::MakeFolder(dir_.path(), "folder");
  for (const OutputCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const CommandResult run = RunCommand(c.command, {c.in, dir_.Native("folder")});
    EXPECT_EQ(run.exit, kExitFailed);
    EXPECT_NE(run.err.find(dir_.Native("folder") + " is a folder"), std::string::npos) << run.err;
  }
}

TEST(DecryptInputTest, RefusesWhatIsNoTextFileAndKeepsLongLinesWhole) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "image.bin", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  WriteTestFile(dir.path(), "unknown-version", std::string("\x07\0\0\0garbage", 11));
  for (const char* name : {"image.bin", "unknown-version"}) {
    SCOPED_TRACE(name);
    const CommandResult run = RunCommand(RunDecryptCommand, {dir.Native(name), dir.Native("out")});
    EXPECT_EQ(run.exit, kExitFailed);
    EXPECT_NE(run.err.find("is not a game text file"), std::string::npos) << run.err;
    EXPECT_FALSE(PathExists(dir.Native("out")));
  }
  const std::string longLine(3 << 20, 'x');
  WriteTestFile(dir.path(), "long.txt", "short\n" + longLine + "\nend\n");
  ASSERT_EQ(RunCommand(RunEncryptCommand, {dir.Native("long.txt"), dir.Native("long.enc")}).exit,
            kExitOk);
  const CommandResult run =
      RunCommand(RunDecryptCommand, {dir.Native("long.enc"), dir.Native("out")});
  ASSERT_EQ(run.exit, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadTestFile(dir.Native("out")), "short\r\n" + longLine + "\r\nend\r\n");
}

TEST(ImagePackInputTest, AMissingFolderIsNamed) {
  ScopedTempDir dir;
  const CommandResult run =
      RunCommand(RunImagePackCommand, {dir.Native("nope"), dir.Native("pack.mpk")});
  EXPECT_EQ(run.exit, kExitFailed);
  EXPECT_NE(run.err.find("cannot read the folder " + dir.Native("nope") + ": "), std::string::npos)
      << run.err;
}

TEST(VersionTextTest, CarriesABuildFingerprint) {
  const std::string text = VersionText();
  const size_t at = text.find("build fingerprint ");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string fingerprint = text.substr(at + 18, 16);
  EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos) << fingerprint;
}

}  // namespace
}  // namespace miren::tools
