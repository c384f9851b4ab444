#include "tools/server/static_file_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::tools {
namespace {

using miren::testing::MakeFolder;
using miren::testing::MakeSymlink;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

class StaticFileServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTestFile(root_.path(), "manifest.txt", "version 1\n");
    WriteTestFile(root_.path(), "Game Data/My File+1.bin", std::string(200000, 'z'));
    WriteTestFile(root_.path(), "empty.bin", "");
    WriteTestFile(outside_.path(), "secret.txt", "secret");
    MakeSymlink(outside_.Native("secret.txt"), root_.Native("link.txt"));
    MakeSymlink(outside_.path(), root_.Native("linked"));
    MakeFolder(root_.path(), "folder");
    // A publish's staging folder beside a web root that lies inside the tree.
    WriteTestFile(root_.path(), "patch.publishing/tmp/0", "secret temporary");
    WriteTestFile(root_.path(), "patch.PUBLISHING/lock", "secret");
    std::string error;
    ASSERT_TRUE(server_.Start(
        root_.path(), "127.0.0.1", 0,
        [this](const ServedRequest& request) {
          std::lock_guard<std::mutex> lock(mutex_);
          log_.push_back(request);
        },
        &error))
        << error;
  }

  httplib::Result Get(const std::string& path) {
    httplib::Client client("127.0.0.1", server_.port());
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    return client.Get(path.c_str());
  }

  size_t LogSize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_.size();
  }

  ScopedTempDir root_;
  ScopedTempDir outside_;
  std::mutex mutex_;
  std::vector<ServedRequest> log_;  // guarded by mutex_
  // Last, so it is destroyed first: its threads log into the members above
  // until it has stopped.
  StaticFileServer server_;
};

TEST_F(StaticFileServerTest, ServesFilesByTheirEncodedPaths) {
  const struct {
    const char* path;
    std::string body;
    const char* type;
  } kCases[] = {
      {"/manifest.txt", "version 1\n", "text/plain"},
      {"/Game%20Data/My%20File%2B1.bin", std::string(200000, 'z'), "application/octet-stream"},
      {"/Game%20Data//My%20File%2B1.bin", std::string(200000, 'z'), "application/octet-stream"},
      {"/empty.bin", "", "application/octet-stream"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    const httplib::Result result = Get(c.path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, c.body);
    EXPECT_EQ(result->get_header_value("Content-Type"), c.type);
  }
  // The log line is written after the answer has gone out.
  for (int i = 0; i < 500 && LogSize() < std::size(kCases); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ASSERT_EQ(log_.size(), std::size(kCases));
  // Each answer is logged on the server's own thread once it has gone out, so
  // the next request may be logged first.
  const auto line = std::find_if(log_.begin(), log_.end(), [](const ServedRequest& request) {
    return request.path == "/Game Data/My File+1.bin";
  });
  ASSERT_NE(line, log_.end());
  EXPECT_EQ(line->method, "GET");
  EXPECT_EQ(line->status, 200);
  EXPECT_EQ(line->bytes, 200000u);
}

TEST_F(StaticFileServerTest, ServesNothingOutsideTheFolder) {
  for (const char* path :
       {"/", "/missing", "/folder", "/folder/", "/link.txt", "/linked/secret.txt", "/../secret.txt",
        "/%2e%2e/secret.txt", "/Game%20Data/../manifest.txt", "/./manifest.txt",
        "/patch.publishing/tmp/0", "/patch.PUBLISHING/lock"}) {
    SCOPED_TRACE(path);
    const httplib::Result result = Get(path);
    ASSERT_TRUE(result);
    EXPECT_NE(result->status, 200);
    EXPECT_EQ(result->body.find("secret"), std::string::npos);
  }
}

TEST_F(StaticFileServerTest, AnswersHeadWithoutBody) {
  httplib::Client client("127.0.0.1", server_.port());
  const httplib::Result result = client.Head("/manifest.txt");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->get_header_value("Content-Length"), "10");
  EXPECT_EQ(result->body, "");
}

TEST_F(StaticFileServerTest, ServesOneRangeClampedToTheFileAndRefusesOnePastItsEnd) {
  // manifest.txt holds the 10 bytes "version 1\n".
  const struct {
    const char* path;
    const char* range;
    int status;
    std::string body;
    const char* contentRange;
  } kCases[] = {
      {"/manifest.txt", "bytes=0-6", 206, "version", "bytes 0-6/10"},
      {"/manifest.txt", "bytes=8-500", 206, "1\n", "bytes 8-9/10"},
      {"/manifest.txt", "bytes=3-", 206, "sion 1\n", "bytes 3-9/10"},
      {"/manifest.txt", "bytes=-2", 206, "1\n", "bytes 8-9/10"},
      {"/manifest.txt", "bytes=-50", 206, "version 1\n", "bytes 0-9/10"},
      {"/manifest.txt", "bytes=10-20", 416, "", "bytes */10"},
      {"/manifest.txt", "bytes=-0", 416, "", "bytes */10"},
      {"/empty.bin", "bytes=0-", 416, "", "bytes */0"},
      // Several ranges: the whole file.
      {"/manifest.txt", "bytes=0-1,4-5", 200, "version 1\n", ""},
      // A range never reshapes an error answer.
      {"/missing", "bytes=3-7", 404, "not found\n", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    SCOPED_TRACE(c.range);
    httplib::Client client("127.0.0.1", server_.port());
    client.set_read_timeout(5);
    const httplib::Result result = client.Get(c.path, {{"Range", c.range}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->body, c.body);
    EXPECT_EQ(result->get_header_value("Content-Length"), std::to_string(c.body.size()));
    EXPECT_EQ(result->get_header_value("Content-Range"), c.contentRange);
  }
}

TEST_F(StaticFileServerTest, ARangeOfAnotherVersionGetsTheWholeFile) {
  httplib::Client client("127.0.0.1", server_.port());
  client.set_read_timeout(5);
  const httplib::Result plain = client.Get("/manifest.txt");
  ASSERT_TRUE(plain);
  const std::string validator = plain->get_header_value("Last-Modified");
  ASSERT_FALSE(validator.empty());
  const struct {
    const char* ifRange;
    int status;
    std::string body;
  } kCases[] = {
      {"", 206, "sion 1\n"},
      {"Wed, 01 Jan 2020 00:00:00 GMT", 200, "version 1\n"},
      {"\"some-etag\"", 200, "version 1\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ifRange);
    const httplib::Result result = client.Get(
        "/manifest.txt", {{"Range", "bytes=3-"}, {"If-Range", *c.ifRange ? c.ifRange : validator}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->body, c.body);
  }
}

TEST_F(StaticFileServerTest, MarksOnlyTheImmutablePathsCacheableForAYear) {
  StaticFileServer store;
  WriteTestFile(root_.path(), "delta-store/chunks/ab/abc.raw", "chunk");
  store.SetImmutablePrefix("/delta-store/");
  std::string error;
  ASSERT_TRUE(store.Start(root_.path(), "127.0.0.1", 0, nullptr, &error)) << error;
  httplib::Client client("127.0.0.1", store.port());
  client.set_read_timeout(5);
  const httplib::Result chunk = client.Get("/delta-store/chunks/ab/abc.raw");
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
  const httplib::Result manifest = client.Get("/manifest.txt");
  ASSERT_TRUE(manifest);
  EXPECT_FALSE(manifest->has_header("Cache-Control"));
}

TEST_F(StaticFileServerTest, AnswersEveryOtherMethodWith405) {
  const std::vector<std::string> kMethods = {"POST",  "PUT",     "DELETE",
                                             "PATCH", "OPTIONS", "PROPFIND"};
  for (const std::string& method : kMethods) {
    SCOPED_TRACE(method);
    httplib::Client client("127.0.0.1", server_.port());
    client.set_read_timeout(5);
    httplib::Request request;
    request.method = method;
    request.path = "/manifest.txt";
    request.body = std::string(1, 'x');
    const httplib::Result result = client.send(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 405);
    EXPECT_EQ(result->get_header_value("Allow"), "GET, HEAD");
  }
  EXPECT_EQ(ReadTestFile(root_.Native("manifest.txt")), "version 1\n");
}

TEST_F(StaticFileServerTest, StopsAndRefusesAPortInUse) {
  StaticFileServer second;
  std::string error;
  EXPECT_FALSE(second.Start(root_.path(), "127.0.0.1", server_.port(), nullptr, &error));
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  StaticFileServer missing;
  EXPECT_FALSE(missing.Start(root_.Native("nope"), "127.0.0.1", 0, nullptr, &error));
  EXPECT_NE(error.find("cannot open the folder"), std::string::npos) << error;

  const int port = server_.port();
  server_.Stop();
  server_.Stop();
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(1);
  EXPECT_FALSE(client.Get("/manifest.txt"));
}

}  // namespace
}  // namespace miren::tools
