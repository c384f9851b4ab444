#include "patch/manifest_fetch.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/files.h"
#include "tests/support/gzip_fixtures.h"
#include "tests/support/http_test_server.h"
#include "tests/support/queue_target.h"
#include "tests/support/signed_release.h"
#include "tests/support/tcp_listener.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::HttpBehaviour;
using miren::testing::QueueMessageTarget;
using miren::testing::TestHttpServer;

using miren::testing::Answering;

TEST(ManifestFetchTest, PostsOneRecordPerFetch) {
  const struct {
    const char* name;
    int status;  // 0 serves the body
    const char* body;
    std::uintptr_t parsed;
    std::int32_t version;
    size_t files;
  } cases[] = {
      {"valid", 0, "version 12\nfile 0cc175b9c0f1b6a831c399e269772661 1 a.txt\n", 1, 12, 1},
      {"valid, counted and signed", 0,
       "version 12\nfile 0cc175b9c0f1b6a831c399e269772661 1 a.txt\nend 1\n\nsignature x y z\n", 1,
       12, 1},
      {"no version line", 0, "file 0cc175b9c0f1b6a831c399e269772661 1 a.txt\n", 0, 0, 1},
      {"empty", 0, "", 0, 0, 0},
      {"missing", 404, "version 3\n", 0, 0, 0},
      {"server error", 500, "version 3\n", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server;
    server.SetBody("/patch/manifest.txt", c.body);
    if (c.status != 0) server.SetBehaviour("/patch/manifest.txt", Answering(c.status));
    auto target = std::make_shared<QueueMessageTarget>();
    StartManifestFetch(target, server.Url("/patch"), {});

    std::optional<Message> message = target->Wait();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->id, kMsgManifestFetched);
    EXPECT_EQ(message->wParam, c.parsed);
    ASSERT_NE(message->record, nullptr);
    const PatchManifest& manifest = static_cast<const FetchedManifest&>(*message->record).manifest;
    EXPECT_EQ(manifest.version, c.version);
    EXPECT_EQ(manifest.files.size(), c.files);
    EXPECT_EQ(server.RequestCount("/patch/manifest.txt"), 1);
  }
}

TEST(ManifestFetchTest, AFailedFetchSaysWhy) {
  TestHttpServer server;
  server.SetBody("/versionless/manifest.txt", "file 0cc175b9c0f1b6a831c399e269772661 1 a.txt\n");
  server.SetBody("/gone/manifest.txt", "version 3\n");
  const std::string counted = "version 3\nfile 0cc175b9c0f1b6a831c399e269772661 1 a.txt\n";
  server.SetBody("/miscounted/manifest.txt", counted + "end 2\n");
  server.SetBody("/after-end/manifest.txt", counted + "end 1\nprune data\n");
  server.SetBehaviour("/gone/manifest.txt", Answering(404));
  const struct {
    const char* folder;
    std::string error;
    size_t files;  // what the record keeps of the text
  } cases[] = {
      {"/versionless", "bad manifest", 1},
      {"/gone", server.Url("/gone/manifest.txt") + " returned HTTP 404", 0},
      {"/miscounted", "bad manifest: cut or altered", 0},
      {"/after-end", "bad manifest: cut or altered", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    PatchManifest manifest;
    std::string error;
    EXPECT_FALSE(FetchManifest(server.Url(c.folder), {}, &manifest, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(manifest.files.size(), c.files);
  }
}

TEST(ManifestFetchTest, AsksForACompressedManifestAndReadsItDecoded) {
  TestHttpServer server;
  server.SetBody("/manifest.txt", miren::testing::GzipOfManifest());
  HttpBehaviour gzip;
  gzip.contentEncoding = "gzip";
  server.SetBehaviour("/manifest.txt", gzip);
  PatchManifest manifest;
  std::string error;
  ASSERT_TRUE(FetchManifest(server.BaseUrl(), {}, &manifest, &error)) << error;
  EXPECT_EQ(manifest.version, 7);
  ASSERT_EQ(manifest.files.size(), 1u);
  EXPECT_EQ(manifest.files[0].path, "a.txt");
  const auto request = server.LastRequest("/manifest.txt");
  ASSERT_TRUE(request);
  const auto asked = request->headers.find("accept-encoding");
  ASSERT_NE(asked, request->headers.end());
  EXPECT_NE(asked->second.find("gzip"), std::string::npos) << asked->second;
}

TEST(ManifestFetchTest, ACutManifestIsNeverParsed) {
  // Valid lines over and over: cut anywhere, the text would still parse.
  const std::string lines =
      "version 9\nfile 0cc175b9c0f1b6a831c399e269772661 1 a.txt\nprune data\n";
  std::string announced = lines;
  while (announced.size() < 100000) announced += lines;
  miren::testing::HttpBehaviour endless;
  endless.endless = true;
  miren::testing::HttpBehaviour cut;
  cut.truncateAt = announced.size() / 2;
  cut.truncateKeepsLength = true;
  TestHttpServer server;
  server.SetBody("/endless/manifest.txt", lines);
  server.SetBehaviour("/endless/manifest.txt", endless);
  server.SetBody("/cut/manifest.txt", announced);
  server.SetBehaviour("/cut/manifest.txt", cut);
  const struct {
    const char* folder;
    const char* message;
  } cases[] = {
      {"/endless", "manifest too large: "},
      {"/cut", "download interrupted: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    PatchManifest manifest;
    std::string error;
    EXPECT_FALSE(FetchManifest(server.Url(c.folder), {}, &manifest, &error));
    EXPECT_EQ(error, c.message + server.Url(std::string(c.folder) + "/manifest.txt"));
    EXPECT_TRUE(manifest.files.empty());
    EXPECT_TRUE(manifest.pruneList.empty());
  }
}

TEST(ManifestFetchTest, TheFetchThreadChecksTheManifestAgainstTheTrustedKeys) {
  platform::SigningKey key;
  platform::SigningKey other;
  miren::testing::MakeKey(&key);
  miren::testing::MakeKey(&other);
  const std::vector<miren::testing::ReleaseFile> files = {{"a.txt", "a"}};
  TestHttpServer server;
  server.SetBody("/manifest.txt", miren::testing::SignedManifestText(3, files, key));
  miren::testing::ScopedTempDir game;
  const struct {
    const char* name;
    std::string keys;
    std::string installed;
    std::string refusal;
  } cases[] = {
      {"its key", PublicKeyText(key.publicKey()), "3", ""},
      {"another key", PublicKeyText(other.publicKey()), "3", kManifestSignatureInvalid},
      {"older than installed", PublicKeyText(key.publicKey()), "4", kManifestOlderThanInstalled},
      {"no key", "", "4", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    miren::testing::WriteTestFile(game.path(), "launcher/version.txt", c.installed + "\r\n");
    auto target = std::make_shared<QueueMessageTarget>();
    StartManifestFetch(target, server.BaseUrl(), {c.keys, game.path()});
    std::optional<Message> message = target->Wait();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->wParam, c.refusal.empty() ? 1u : 0u);
    const auto& fetched = static_cast<const FetchedManifest&>(*message->record);
    EXPECT_EQ(fetched.refusal, c.refusal);
    if (c.refusal.empty()) {
      ASSERT_EQ(fetched.manifest.files.size(), 1u);
      // The strong digest counts where a key vouches for it.
      EXPECT_EQ(fetched.manifest.files[0].sha256.has_value(), !c.keys.empty());
    } else {
      EXPECT_TRUE(fetched.manifest.files.empty());
    }
  }
}

TEST(ManifestFetchTest, UnreachableServerPostsAnEmptyInvalidRecord) {
  const miren::testing::RefusingPort refusing;
  const int port = refusing.port();
  auto target = std::make_shared<QueueMessageTarget>();
  StartManifestFetch(target, "http://127.0.0.1:" + std::to_string(port), {});
  std::optional<Message> message = target->Wait();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->wParam, 0u);
  const PatchManifest& manifest = static_cast<const FetchedManifest&>(*message->record).manifest;
  EXPECT_EQ(manifest.version, 0);
  EXPECT_TRUE(manifest.files.empty());
}

TEST(ManifestFetchTest, RefusedPostDestroysTheRecordOnTheFetchThread) {
  TestHttpServer server;
  server.SetBody("/manifest.txt", "version 1\n");
  auto target = std::make_shared<QueueMessageTarget>();
  target->SetRefuse(true);
  // The fetch thread holds the target; a leak checker sees a record that
  // outlives the refused post.
  ManifestFetchThread(target, server.BaseUrl(), {});
  EXPECT_EQ(target->Pending(), 0u);
  EXPECT_EQ(server.RequestCount("/manifest.txt"), 1);
}

TEST(ManifestFetchTest, MirrorsStandInWhenThePrimaryFailsOrIsRefused) {
  platform::SigningKey key;
  platform::SigningKey other;
  miren::testing::MakeKey(&key);
  miren::testing::MakeKey(&other);
  const std::vector<miren::testing::ReleaseFile> files = {{"a.txt", "a"}};
  const std::string good = miren::testing::SignedManifestText(7, files, key);
  const miren::testing::RefusingPort refusing;
  const std::string closed = "http://127.0.0.1:" + std::to_string(refusing.port());
  miren::testing::ScopedTempDir game;
  TestHttpServer primary;
  TestHttpServer first;
  TestHttpServer second;
  second.SetBody("/manifest.txt", good);
  const struct {
    const char* name;
    std::string primaryBody;  // empty: the primary does not listen
    int primaryStatus;
    std::string firstBody;
    std::string keys;
    bool found;
    std::string error;  // the primary's failure when nothing was found
  } cases[] = {
      {"primary refuses connections", "", 0, "", "", true, ""},
      {"primary answers 503", "x", 503, "", "", true, ""},
      {"primary signed by another key", miren::testing::SignedManifestText(8, files, other), 0, "",
       PublicKeyText(key.publicKey()), true, ""},
      {"unsigned mirror refused too", miren::testing::ManifestText(9, files), 0,
       miren::testing::ManifestText(9, files), PublicKeyText(key.publicKey()), true, ""},
      {"primary not a manifest", "<html>", 0, "", "", true, ""},
      {"every server fails", "x", 503, "", "", false,
       primary.Url("/manifest.txt") + " returned HTTP 503"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    primary.ClearBehaviour("/manifest.txt");
    primary.SetBody("/manifest.txt", c.primaryBody);
    if (c.primaryStatus != 0) primary.SetBehaviour("/manifest.txt", Answering(c.primaryStatus));
    first.SetBody("/manifest.txt", c.firstBody);
    if (c.firstBody.empty())
      first.SetBehaviour("/manifest.txt", Answering(404));
    else
      first.ClearBehaviour("/manifest.txt");
    std::vector<std::string> mirrors = {first.BaseUrl()};
    if (c.found) mirrors.push_back(second.BaseUrl());
    PatchManifest manifest;
    std::string error;
    std::string servedBy;
    const std::string url = c.primaryBody.empty() ? closed : primary.BaseUrl();
    const bool fetched = FetchManifestFromServers(url, mirrors, {c.keys, game.path()}, &manifest,
                                                  &error, nullptr, &servedBy);
    EXPECT_EQ(fetched, c.found);
    if (c.found) {
      EXPECT_EQ(servedBy, second.BaseUrl());
      EXPECT_EQ(manifest.version, 7);
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(ManifestFetchTest, TheFetchThreadNamesThePrimarysFailureWhenEveryServerFails) {
  const miren::testing::RefusingPort refusing;
  const std::string closed = "http://127.0.0.1:" + std::to_string(refusing.port());
  TestHttpServer mirror;
  mirror.SetBehaviour("/manifest.txt", Answering(500));
  auto target = std::make_shared<QueueMessageTarget>();
  StartManifestFetch(target, closed, {}, {mirror.BaseUrl()});
  std::optional<Message> message = target->Wait();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->wParam, 0u);
  const auto& fetched = static_cast<const FetchedManifest&>(*message->record);
  EXPECT_EQ(fetched.failure.kind, FailureKind::kServerUnreachable);
  EXPECT_NE(fetched.failure.text.find("cannot open " + closed + "/manifest.txt"), std::string::npos)
      << fetched.failure.text;
  EXPECT_EQ(mirror.RequestCount("/manifest.txt"), 1);
}

}  // namespace
}  // namespace miren
