/*
 * Compares the manifest versions that several servers of one release were found to serve and names
 * those that are behind. The newest version seen is the yardstick, so a primary can lag behind its
 * mirror. Lags is the one test behind the list, the printed lines and the JSON, which keeps them
 * and the exit code in agreement.
 */
#include "tools/commands/server_lag.h"

#include <algorithm>

#include "common/printable.h"
#include "tools/output/json_writer.h"

namespace miren::tools {
namespace {

std::int32_t NewestVersion(const std::vector<ServerVersion>& servers) {
  // -1 is the mark for "no usable manifest", so it remains the result when no server has one.
  std::int32_t newest = -1;
  for (const ServerVersion& server : servers) newest = std::max(newest, server.version);
  return newest;
}

bool Lags(const ServerVersion& server, std::int32_t newest) {
  // The first test is not covered by the second: if every server has -1, newest is -1 as well and
  // none would be older than it.
  return server.version < 0 || server.version < newest || !server.matches;
}

// Both reasons can apply at once: version 4 against newest 5 with bad files gives "version 4,
// newest 5, files do not match".
std::string WhyItLags(const ServerVersion& server, std::int32_t newest) {
  if (server.version < 0) return "no usable manifest";
  std::string why = "version " + std::to_string(server.version);
  if (server.version < newest) why += ", newest " + std::to_string(newest);
  if (!server.matches) why += ", files do not match";
  return why;
}

}  // namespace

std::vector<std::string> LaggingServers(const std::vector<ServerVersion>& servers) {
  const std::int32_t newest = NewestVersion(servers);
  std::vector<std::string> lagging;
  for (const ServerVersion& server : servers) {
    if (Lags(server, newest)) lagging.push_back(server.url);
  }
  return lagging;
}

int ReportLaggingServers(const std::vector<ServerVersion>& servers, CommandIo& io) {
  const std::int32_t newest = NewestVersion(servers);
  const std::vector<std::string> lagging = LaggingServers(servers);
  if (io.json) {
    JsonWriter json(io.out);
    json.BeginObject();
    json.Key("newest").Number(newest);
    json.Key("lagging").BeginArray();
    for (const ServerVersion& server : servers) {
      // Asked again for each server because `lagging` holds only URLs, while the report needs the
      // version and the match as well.
      if (!Lags(server, newest)) continue;
      json.BeginObject();
      json.Key("url").String(server.url);
      json.Key("version").Number(server.version);
      json.Key("matches").Bool(server.matches);
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    json.Finish();
  } else {
    io.out << "\n";
    for (const ServerVersion& server : servers) {
      if (Lags(server, newest)) {
        // The URL goes through Printable because it is written to a terminal here; the JSON branch
        // hands it to the writer as it is.
        io.out << "lagging: " << Printable(server.url) << " (" << WhyItLags(server, newest)
               << ")\n";
      }
    }
    if (lagging.empty()) {
      io.out << "all " << servers.size() << " servers serve version " << newest << "\n";
    }
  }
  return lagging.empty() ? kExitOk : kExitFailed;
}

}  // namespace miren::tools
