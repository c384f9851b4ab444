#include "config/launcher_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "common/build_settings.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

std::string BuiltIn(std::string_view path) {
  return std::string("https://").append(build_settings::kWebHost).append(path);
}

// A game folder with the two settings files a test writes into it.
class LauncherSettingsTest : public ::testing::Test {
 protected:
  void WriteParam(const std::string& text) {
    testing::WriteTestFile(dir_.path(), "param.ini", text);
  }
  void WriteLauncherIni(const std::string& text) {
    testing::WriteTestFile(dir_.path(), "launcher\\launcher.ini", text);
  }
  void Load() {
    LoadLauncherSettings(dir_.path(), LauncherSettingsTarget{&settings_, &ini_, &phase_});
  }

  testing::ScopedTempDir dir_;
  LauncherSettings settings_;
  CIniDocument ini_;
  std::int32_t phase_ = kPatchPhaseNone;
};

TEST_F(LauncherSettingsTest, WithoutFilesEverythingHasItsDefault) {
  settings_.gameTitle = "stale";
  settings_.launcherNews.push_back({u"info", u"stale", u"", ""});
  Load();
  EXPECT_EQ(settings_.gameTitle, "TARV Online");
  EXPECT_EQ(settings_.serverName, "TARV Online");
  EXPECT_EQ(settings_.newsPageUrl, "");
  EXPECT_EQ(settings_.loginServerAddress, "");
  EXPECT_EQ(settings_.loginServerPort, 0);
  EXPECT_EQ(settings_.versionText, "1.0.0");
  EXPECT_FALSE(settings_.maintenance);
  EXPECT_EQ(settings_.patchBaseUrl, "");
  EXPECT_EQ(settings_.patchWorkerCount, 32);
  EXPECT_EQ(settings_.discordServerId, "");
  EXPECT_EQ(settings_.discordInviteUrl, "");
  EXPECT_TRUE(settings_.launcherNews.empty());
  EXPECT_EQ(settings_.eventTitle, "");
  EXPECT_EQ(phase_, kPatchPhaseNone);
  EXPECT_FALSE(ini_.loaded());
  EXPECT_EQ(NoticeFeedUrl(ini_), BuiltIn("/launcher/notice.json"));
  EXPECT_EQ(ClubWarFeedUrl(ini_), BuiltIn("/api/club-war"));
}

TEST_F(LauncherSettingsTest, ReadsEveryKey) {
  WriteParam(
      "[ETC OPTION]\r\nClientWindowTitle = Miren Realm\r\n"
      "[SERVER SET]\r\nNewsPageURL=https://news.example.org/\r\n"
      "LoginServerAddress=10.0.0.5\r\nLoginServerPort=15779\r\n");
  WriteLauncherIni(
      "[Launcher]\nServerName=Miren Main\nVersion=2.1.0\nMaintenance=1\n"
      "[Patch]\nUrl=  https://patch.example.org/live/  \nThreads=12\n"
      "[Discord]\nServerId=123456789012345678\nInvite=https://discord.gg/abc\n"
      "[Event]\nTitle=Double XP\nLine1=All weekend\nLine2=  spaced  \nLink=https://e.example.org/\n"
      "[Links]\nGuide=https://guide.example.org/\nSupport=mailto:help@example.org\n"
      "YouTube=https://video.example.org/miren\nWebsite=https://miren.example.org/\n"
      "Instagram=\t https://insta.example.org/m \t\n");
  Load();
  EXPECT_EQ(settings_.gameTitle, "Miren Realm");
  EXPECT_EQ(settings_.newsPageUrl, "https://news.example.org/");
  EXPECT_EQ(settings_.loginServerAddress, "10.0.0.5");
  EXPECT_EQ(settings_.loginServerPort, 15779);
  EXPECT_EQ(settings_.serverName, "Miren Main");
  EXPECT_EQ(settings_.versionText, "2.1.0");
  EXPECT_TRUE(settings_.maintenance);
  EXPECT_EQ(settings_.patchBaseUrl, "https://patch.example.org/live/");
  EXPECT_EQ(settings_.patchWorkerCount, 12);
  EXPECT_EQ(settings_.discordServerId, "123456789012345678");
  EXPECT_EQ(settings_.discordInviteUrl, "https://discord.gg/abc");
  EXPECT_EQ(settings_.eventTitle, "Double XP");
  EXPECT_EQ(settings_.eventLine1, "All weekend");
  EXPECT_EQ(settings_.eventLine2, "spaced");  // the INI document trims values
  EXPECT_EQ(settings_.eventLink, "https://e.example.org/");
  EXPECT_EQ(settings_.links.guide, "https://guide.example.org/");
  EXPECT_EQ(settings_.links.support, "mailto:help@example.org");  // kept as read
  EXPECT_EQ(settings_.links.news, "");
  EXPECT_EQ(settings_.links.youTube, "https://video.example.org/miren");
  EXPECT_EQ(settings_.links.website, "https://miren.example.org/");
  EXPECT_EQ(settings_.links.instagram, "https://insta.example.org/m");  // trimmed
  EXPECT_EQ(settings_.links.facebook, "");
  EXPECT_EQ(phase_, kPatchPhaseChecking);
  // The document stays loaded for keys read later.
  EXPECT_TRUE(ini_.loaded());
  EXPECT_EQ(ini_.GetString("Links", "Guide", ""), "https://guide.example.org/");
}

TEST_F(LauncherSettingsTest, TheServerNameDefaultsToTheGameTitle) {
  WriteParam("[ETC OPTION]\nClientWindowTitle=Miren Realm\n");
  Load();
  EXPECT_EQ(settings_.serverName, "Miren Realm");
  WriteParam("[ETC OPTION]\nOther=1\n");  // param.ini without a title keeps the default
  Load();
  EXPECT_EQ(settings_.gameTitle, "TARV Online");
}

TEST_F(LauncherSettingsTest, OnlyWebPatchUrlsTurnPatchingOn) {
  struct Case {
    const char* url;
    std::int32_t phase;
  };
  const Case cases[] = {
      {"HTTP://PATCH.EXAMPLE.ORG/", kPatchPhaseChecking},
      {"https://patch.example.org/", kPatchPhaseChecking},
      {"ftp://patch.example.org/", kPatchPhaseNone},
      {"patch.example.org", kPatchPhaseNone},
      {"", kPatchPhaseNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    WriteLauncherIni(std::string("[Patch]\nUrl=") + c.url + "\n");
    phase_ = kPatchPhaseNone;
    Load();
    EXPECT_EQ(phase_, c.phase);
  }
}

TEST_F(LauncherSettingsTest, ServerIdsMustBeDigits) {
  struct Case {
    const char* line;
    const char* id;
  };
  const Case cases[] = {
      {"ServerId=123456\t", "123456"},
      {"ServerId=123456\v", "123456"},  // not trimmed by the document, trimmed here
      {"ServerId=12a456", ""},
      {"ServerId=-123", ""},
      {"ServerId=12 34", ""},
      {"ServerId=", ""},
      {"ServerId=../1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteLauncherIni(std::string("[Discord]\n") + c.line + "\n");
    Load();
    EXPECT_EQ(settings_.discordServerId, c.id);
  }
}

TEST_F(LauncherSettingsTest, TheInviteFallsBackToTheDiscordLink) {
  struct Case {
    const char* discord;
    const char* links;
    const char* invite;
  };
  const Case cases[] = {
      {"Invite=https://discord.gg/a", "Discord=https://discord.gg/b", "https://discord.gg/a"},
      {"Invite=discord.gg/a", "Discord=https://discord.gg/b", "https://discord.gg/b"},
      {"", "Discord=https://discord.gg/b", "https://discord.gg/b"},
      {"Invite=discord.gg/a", "", ""},
      {"", "Discord=not a link", "not a link"},  // the fallback is taken as it is
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.discord) + " / " + c.links);
    WriteLauncherIni(std::string("[Discord]\n") + c.discord + "\n[Links]\n" + c.links + "\n");
    Load();
    EXPECT_EQ(settings_.discordInviteUrl, c.invite);
  }
}

TEST(ParseLauncherNewsItem, SplitsLikeATokeniser) {
  struct Case {
    const char* value;
    bool ok;
    NoticeItem item;
  };
  const Case cases[] = {
      {"event|Double XP|All weekend|https://e.example.org/",
       true,
       {u"event", u"Double XP", u"All weekend", "https://e.example.org/"}},
      {" info | Title | Body ", true, {u"info", u"Title", u"Body", ""}},
      {"info|Title||https://x.example.org/",
       true,
       {u"info", u"Title", u"https://x.example.org/", ""}},  // empty fields collapse
      {"a|b|c|d|e|f", true, {u"a", u"b", u"c", "d"}},
      {"|Title", false, {}},  // the title becomes the kind
      {"|||kind|Title", true, {u"kind", u"Title", u"", ""}},
      {"onlykind", false, {}},
      {"info| |body", false, {}},  // a blank title
      {"info|Caf\xC3\xA9|", true, {u"info", u"Caf\u00E9", u"", ""}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    NoticeItem item;
    ASSERT_EQ(ParseLauncherNewsItem(c.value, &item), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(item.kind, c.item.kind);
    EXPECT_EQ(item.title, c.item.title);
    EXPECT_EQ(item.body, c.item.body);
    EXPECT_EQ(item.link, c.item.link);
  }
}

TEST_F(LauncherSettingsTest, ReadsNewsItemsOneToEightInKeyOrder) {
  WriteLauncherIni(
      "[News]\nItem9=info|Ninth\nItem2=info|Second\nItem1=event|First|Body|https://a.example.org/\n"
      "Item3=|dropped\nItem5=\nItem8=warning|Eighth\nItem0=info|Zeroth\n");
  Load();
  ASSERT_EQ(settings_.launcherNews.size(), 3u);
  EXPECT_EQ(settings_.launcherNews[0].title, u"First");
  EXPECT_EQ(settings_.launcherNews[0].link, "https://a.example.org/");
  EXPECT_EQ(settings_.launcherNews[1].title, u"Second");
  EXPECT_EQ(settings_.launcherNews[2].title, u"Eighth");
}

TEST_F(LauncherSettingsTest, FeedUrlsUseTheBuiltInHostOnlyWhenEmpty) {
  struct Case {
    const char* name;
    std::string ini;
    std::string notice;
    std::string clubWar;
  };
  const Case cases[] = {
      {"configured",
       "[Notice]\nFeedUrl=https://n.example.org/f.json\n"
       "[ClubWar]\nFeedUrl=https://c.example.org/cw\n",
       "https://n.example.org/f.json", "https://c.example.org/cw"},
      {"empty values", "[Notice]\nFeedUrl=\n[ClubWar]\nFeedUrl=\n",
       BuiltIn("/launcher/notice.json"), BuiltIn("/api/club-war")},
      {"blank values are not empty when read", "[Notice]\nFeedUrl=\v\n[ClubWar]\nFeedUrl=\f\n", "",
       ""},
      {"plain HTTP to another host", "[ClubWar]\nFeedUrl=http://c.example.org/cw\n",
       BuiltIn("/launcher/notice.json"), ""},
      {"plain HTTP to this machine", "[ClubWar]\nFeedUrl=http://127.0.0.1:8080/cw\n",
       BuiltIn("/launcher/notice.json"), "http://127.0.0.1:8080/cw"},
      // The notice URL is checked when its fetch starts, not here.
      {"plain HTTP notice feed", "[Notice]\nFeedUrl=http://n.example.org/\n",
       "http://n.example.org/", BuiltIn("/api/club-war")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLauncherIni(c.ini);
    Load();
    EXPECT_EQ(NoticeFeedUrl(ini_), c.notice);
    EXPECT_EQ(ClubWarFeedUrl(ini_), c.clubWar);
  }
}

TEST_F(LauncherSettingsTest, MalformedIntegersFollowTheDocument) {
  WriteParam("[SERVER SET]\nLoginServerAddress=login.example.org\nLoginServerPort=15779abc\n");
  WriteLauncherIni("[Patch]\nThreads=\n[Launcher]\nMaintenance=zero\n");
  Load();
  EXPECT_EQ(settings_.loginServerPort, 15779);
  EXPECT_EQ(settings_.patchWorkerCount, 32);
  EXPECT_FALSE(settings_.maintenance);
}

}  // namespace
}  // namespace miren
