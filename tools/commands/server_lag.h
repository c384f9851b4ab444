// Which of several servers of one release lag behind: the summary that
// "status" and "verify" print after checking a primary and its mirrors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/command.h"

namespace miren::tools {

struct ServerVersion {
  std::string url;            // as shown, without user information
  std::int32_t version = -1;  // served manifest's version; -1: none usable
  bool matches = true;        // its files are what its manifest says (verify)
};

// The servers that lag: an older version than the newest seen, none at all,
// or (verify) files that do not match. Empty when none does.
std::vector<std::string> LaggingServers(const std::vector<ServerVersion>& servers);

// Prints "lagging: <url> (version V, newest N)" per lagging server, or
// "all N servers serve version V"; with io.json one JSON document
// {"newest": N, "lagging": [...]}. Returns kExitFailed when one lags.
int ReportLaggingServers(const std::vector<ServerVersion>& servers, CommandIo& io);

}  // namespace miren::tools
