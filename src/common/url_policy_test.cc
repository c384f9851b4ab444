#include "common/url_policy.h"

#include <gtest/gtest.h>

#include <string>

#include "common/build_settings.h"

namespace miren {
namespace {

struct Case {
  std::string text;
  bool expected;
};

void ExpectAll(bool (*predicate)(std::string_view), const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(predicate(c.text), c.expected);
  }
}

TEST(IsWebUrl, AcceptsOnlyHttpAndHttpsSchemes) {
  ExpectAll(IsWebUrl, {
                          {"http://example.org/", true},
                          {"https://example.org/", true},
                          {"HTTPS://EXAMPLE.ORG/", true},
                          {"  https://example.org/path \t", true},
                          {"http://", true},
                          {"", false},
                          {"   ", false},
                          {"mailto:someone@example.org", false},
                          {"ftp://example.org/", false},
                          {"example.org", false},
                          {"www.example.org/http://", false},
                          {"https:/example.org", false},
                          {"file:///etc/passwd", false},
                      });
}

TEST(IsFeedUrlAllowed, AcceptsHttpsAndPlainHttpToThisMachineOnly) {
  ExpectAll(IsFeedUrlAllowed, {
                                  {"https://", false},
                                  {"https://x", true},
                                  {" HTTPS://feeds.example.org/notice.json ", true},
                                  {"http://127.0.0.1/notice.json", true},
                                  {"http://127.0.0.1:8080/notice.json", true},
                                  {"http://localhost", true},
                                  {"http://LOCALHOST:1234?x=1", true},
                                  {"http://localhost#top", true},
                                  {"http://example.org/notice.json", false},
                                  {"http://localhost.example.org/", false},
                                  {"http://127.0.0.10/", false},
                                  {"http://127.0.0.1.example.org/", false},
                                  {"http://localhostx/", false},
                                  {"http://", false},
                                  {"http://localhost@example.org/", false},
                                  {"http://localhost:80@example.org/", false},
                                  {"http://127.0.0.1:1@example.org:8080/x", false},
                                  {"ftp://localhost/", false},
                                  {"", false},
                              });
}

TEST(IsFeedLinkAllowed, AcceptsTheProjectHostItsSubDomainsAndDiscord) {
  const std::string web(build_settings::kWebHost);
  const std::string invite(build_settings::kDiscordInviteHost);
  const std::string main(build_settings::kDiscordMainHost);
  ExpectAll(IsFeedLinkAllowed, {
                                   {"https://" + web, true},
                                   {"https://" + web + "/news/1", true},
                                   {"https://" + web + "?page=2", true},
                                   {"https://" + web + "#top", true},
                                   {"  HTTPS://WWW." + web + "/Path  ", true},
                                   {"https://a.b.c." + web + "/", true},
                                   {"https://" + invite + "/abc", true},
                                   {"https://" + main + "/invite/abc", true},
                                   {"https://x." + invite + "/", false},
                                   {"https://x." + main + "/", false},
                                   {"https://" + web + ":443/", false},
                                   {"https://user@" + web + "/", false},
                                   {"https://evil.org@" + web + "/", false},
                                   {"https://" + web + "@evil.org/", false},
                                   {"http://" + web + "/", false},
                                   {"https://evil" + web + "/", false},
                                   {"https://." + web + "/", false},
                                   {"https://" + web + ".evil.org/", false},
                                   {"https://" + web + "\\@evil.org/", false},
                                   {"https://x ." + web + "/", false},
                                   {"https://x\t." + web + "/", false},
                                   // Whatever stands before a NUL is all an opener sees.
                                   {std::string("https://evil.org\0.", 18) + web + "/", false},
                                   {"https://evil.org\n." + web + "/", false},
                                   {"https://evil.org\x7F." + web + "/", false},
                                   {"https:///" + web, false},
                                   {"https://", false},
                                   {"", false},
                               });
}

}  // namespace
}  // namespace miren
