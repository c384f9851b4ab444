/*
 * Runs one table of server lists through both LaggingServers and ReportLaggingServers, comparing
 * the names, the exit code and the exact text.
 */
#include "tools/commands/server_lag.h"

#include <gtest/gtest.h>

#include <sstream>

namespace miren::tools {
namespace {

TEST(ServerLagTest, NamesEveryServerBehindTheNewestOrWithoutAManifestOrWithBadFiles) {
  // The cases cover each reason to lag on its own, plus the case of none. In "the primary behind"
  // the first entry is the old one, which shows that position in the list gives no server
  // precedence.
  const struct {
    const char* name;
    std::vector<ServerVersion> servers;
    std::vector<std::string> lagging;
    std::string text;
  } cases[] = {
      {"all alike", {{"p", 5, true}, {"m", 5, true}}, {}, "\nall 2 servers serve version 5\n"},
      {"a mirror behind",
       {{"p", 5, true}, {"m1", 4, true}, {"m2", 5, true}},
       {"m1"},
       "\nlagging: m1 (version 4, newest 5)\n"},
      {"the primary behind",
       {{"p", 3, true}, {"m", 5, true}},
       {"p"},
       "\nlagging: p (version 3, newest 5)\n"},
      {"no manifest",
       {{"p", 5, true}, {"m", -1, true}},
       {"m"},
       "\nlagging: m (no usable manifest)\n"},
      {"files that do not match",
       {{"p", 5, true}, {"m", 5, false}},
       {"m"},
       "\nlagging: m (version 5, files do not match)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LaggingServers(c.servers), c.lagging);
    std::ostringstream out;
    std::ostringstream err;
    // Fresh streams for each case keep earlier output out of the comparison. JSON is not switched
    // on, so only the text form is covered.
    CommandIo io{out, err};
    EXPECT_EQ(ReportLaggingServers(c.servers, io), c.lagging.empty() ? kExitOk : kExitFailed);
    EXPECT_EQ(out.str(), c.text);
  }
}

}  // namespace
}  // namespace miren::tools
