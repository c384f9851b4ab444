#include "gamefiles/double_buffering.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

// A file holding `data`, opened for reading.
class StreamFixture {
 public:
  explicit StreamFixture(const std::string& data) {
    testing::WriteTestFile(dir_.path(), "data.bin", data);
    in.Open(dir_.Native("data.bin"), platform::FileStream::Mode::kRead);
  }
  platform::FileStream in;

 private:
  testing::ScopedTempDir dir_;
};

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + i / 256);
  return bytes;
}

TEST(DoubleBufferingTest, HandsOutTheStreamInChunks) {
  struct Case {
    size_t streamSize;
    int bufferSize;
    int chunkSize;
  };
  const Case cases[] = {{0, 1024, 384},    {1, 1024, 384},    {384, 1024, 384}, {1000, 1024, 384},
                        {5000, 1024, 384}, {5000, 1024, 512}, {777, 10, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.streamSize) + "/" + std::to_string(c.chunkSize));
    const std::string data = Pattern(c.streamSize);
    StreamFixture stream(data);
    CDoubleBuffering reader(stream.in, c.bufferSize, c.chunkSize);
    std::string collected;
    std::string chunk(static_cast<size_t>(c.chunkSize), '\0');
    while (int got = reader.GetData(chunk.data())) {
      const size_t left = data.size() - collected.size();
      EXPECT_EQ(static_cast<size_t>(got), std::min<size_t>(left, static_cast<size_t>(c.chunkSize)));
      collected.append(chunk.data(), static_cast<size_t>(got));
    }
    EXPECT_EQ(collected, data);
    EXPECT_EQ(reader.GetData(chunk.data()), 0);
  }
}

TEST(DoubleBufferingTest, MixedLengthsKeepTheOrder) {
  const std::string data = Pattern(3000);
  StreamFixture stream(data);
  CDoubleBuffering reader(stream.in, 100, 50);
  std::string collected;
  char chunk[50];
  for (int length = 1; collected.size() < data.size(); length = length % 50 + 1) {
    collected.append(chunk, static_cast<size_t>(reader.GetData(chunk, length)));
  }
  EXPECT_EQ(collected, data);
}

TEST(DoubleBufferingTest, RefusesBadSettings) {
  struct Case {
    int bufferSize;
    int chunkSize;
    bool closedFile;
    const char* message;
  };
  const Case cases[] = {
      {1023, 384, false, "CDoubleBuffering: m_iSize should be Even Number!"},
      {1024, 384, true, "CDoubleBuffering: Referenced File not Opened or in Bad State!"},
      {1024, 0, false, "CDoubleBuffering: Illegal Construction Data!"},
      {1024, 513, false, "CDoubleBuffering: Illegal Construction Data!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    StreamFixture open("data");
    platform::FileStream closed;
    platform::FileStream& in = c.closedFile ? closed : open.in;
    try {
      CDoubleBuffering reader(in, c.bufferSize, c.chunkSize);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  StreamFixture stream("data");
  CDoubleBuffering reader(stream.in, 16, 4);
  char out[16];
  for (int length : {0, -2, 9}) {
    SCOPED_TRACE(length);
    try {
      reader.GetData(out, length);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "CDoubleBuffering::GetData(): Illegal iDataLen!");
    }
  }
}

}  // namespace
}  // namespace miren
