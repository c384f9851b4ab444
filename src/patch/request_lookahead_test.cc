#include "patch/request_lookahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch/local_sources.h"
#include "patch/patch_servers.h"
#include "patch/resume_record.h"

namespace miren {
namespace {

TEST(FilesInFlightPerWorkerTest, FollowsTheRoundTripWithinTheRunsBudget) {
  struct Case {
    std::uint32_t roundTripMs;
    std::int32_t workers;
    std::int32_t expected;
  };
  const Case cases[] = {
      {0, 16, 1},     // not known yet, or a near server: one file at a time
      {9, 1, 1},      // below one step
      {10, 1, 2},     // one step: one file ahead
      {50, 1, 6},     //
      {50, 16, 4},    // 16 workers share 64
      {50, 32, 2},    //
      {50, 64, 1},    // the widest run already has 64 on their way
      {20, 16, 3},    // under the share, the round trip decides
      {1000, 1, 8},   // never more than 8 for one worker
      {1000, 10, 6},  // 64 / 10, rounded down
      {50, 0, 6},     // no workers counts as one
      {4294967295u, 3, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.roundTripMs << " ms, " << c.workers << " workers");
    EXPECT_EQ(FilesInFlightPerWorker(c.roundTripMs, c.workers), c.expected);
  }
}

TEST(CanSendAheadTest, OnlyPlainWholeFileDownloadsFromOneServerGoAhead) {
  // What else builds a file decides its first request when it is read.
  const ManifestDelta delta{"data\\indexed.bin", std::string(64, 'a'), 100};
  LocalSources sources;
  sources.deltas[delta.path] = &delta;
  sources.copies.emplace(std::string(32, 'c'), "/elsewhere/copy.bin");
  PatchServers oneServer({"http://primary"});
  PatchServers mirrors({"http://primary", "http://mirror"});
  struct Case {
    const char* path;
    const char* md5;
    std::uint64_t size;
    PatchServers* servers;
    bool expected;
  };
  const std::string plain(32, '0');
  const std::string copied(32, 'c');
  const Case cases[] = {
      {"data\\a.bin", plain.c_str(), 0, nullptr, true},
      {"data\\a.bin", plain.c_str(), kResumeMinBytes - 1, &oneServer, true},
      {"data\\a.bin", plain.c_str(), kResumeMinBytes, nullptr, false},  // may resume
      {"data\\indexed.bin", plain.c_str(), 10, nullptr, false},         // built from chunks
      {"data\\a.bin", copied.c_str(), 10, nullptr, false},              // copied from disk
      {"data\\a.bin", plain.c_str(), 10, &mirrors, false},              // server chosen later
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.path << " " << c.size);
    ManifestFile entry;
    entry.path = c.path;
    entry.md5 = c.md5;
    entry.size = c.size;
    PatchSharedState shared;
    shared.sources = &sources;
    shared.servers = c.servers;
    EXPECT_EQ(CanSendAhead(entry, shared), c.expected);
  }
}

}  // namespace
}  // namespace miren
