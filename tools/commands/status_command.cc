/*
 * Reports what one or more servers hand out as manifest.txt, as text or as JSON. RunStatusCommand
 * checks every argument, then has ShowStatus fetch, check and print one URL at a time. With
 * several URLs it also collects each version and passes the list to ReportLaggingServers. The exit
 * code is the largest of all the results, which works because a higher code means a worse outcome.
 */
#include <algorithm>
#include <vector>

#include "common/text.h"
#include "platform/http.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/commands/server_lag.h"
#include "tools/output/json_writer.h"
#include "tools/output/output_text.h"
#include "tools/release/manifest_check.h"
#include "tools/release/manifest_signing.h"
#include "tools/release/served_manifest.h"

namespace miren::tools {
namespace {

constexpr char kStatusUsage[] =
    "usage: patchtool status URL [URL ...] [--json]\n"
    "\n"
    "Fetches URL/manifest.txt as the launcher does and shows what clients see\n"
    "right now: the version, the maintenance flag, the file count and bytes,\n"
    "every prune and remove entry, the answer's Last-Modified and cache headers,\n"
    "every line the launcher drops or ignores, and which key signed it (or that\n"
    "it is unsigned). Exits with 1 when the launcher refuses the manifest\n"
    "(clients cannot update) and 2 when it cannot be fetched.\n"
    "\n"
    "With several URLs (a primary and its mirrors) each is shown in turn, then\n"
    "which of them lag: serve an older version than the newest one seen, or none\n"
    "at all. A lagging mirror makes the exit code at least 1.\n"
    "\n"
    "  --json  print one JSON document with the same facts instead (one per URL,\n"
    "          then one naming the lagging ones)\n";

// Whether a cache between the server and the clients must ask again before
// handing out a kept copy of the manifest.
bool CachesRevalidate(const ServedManifest& served) {
  // Without the header the answer is false, since nothing tells a cache to ask again. The value is
  // lowered first, so "No-Cache" counts too, and searched as a whole, so "public, max-age=0" is
  // found behind another directive.
  const auto it = served.headers.find("Cache-Control");
  if (it == served.headers.end()) return false;
  const std::string value = LowerAscii(it->second);
  return value.find("no-cache") != std::string::npos ||
         value.find("no-store") != std::string::npos ||
         value.find("max-age=0") != std::string::npos;
}

// The status of one URL; *version is the version it serves, -1 when it
// cannot be fetched.
int ShowStatus(const std::string& target, bool asJson, CommandIo& io, std::int32_t* version);

}  // namespace

int RunStatusCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  // Taken from the raw arguments, because an error from ParseArguments is reported before parsed
  // can be asked for --json.
  io.json = AsksForJson(args);
  if (!ParseArguments(args, {{"--json", false}}, &parsed, &error)) {
    return UsageError(io, "status", error);
  }
  if (parsed.help) {
    io.out << kStatusUsage;
    return kExitOk;
  }
  if (parsed.positionals.empty()) return UsageError(io, "status", "give a URL");
  // All URLs are checked before the first fetch, so a mistyped second one ends the command before
  // any status has been printed.
  for (const std::string& target : parsed.positionals) {
    if (!IsHttpUrl(target)) {
      return UsageError(io, "status", "URL must start with http:// or https://");
    }
  }
  const bool asJson = parsed.Has("--json");
  if (parsed.positionals.size() == 1) {
    // One URL has nothing to be compared with, so its version is dropped and no lag report
    // follows.
    std::int32_t version = 0;
    return ShowStatus(parsed.positionals[0], asJson, io, &version);
  }
  std::vector<ServerVersion> servers;
  int worst = kExitOk;
  for (const std::string& target : parsed.positionals) {
    // servers is still empty at the first URL, so the blank line comes only between two reports.
    if (!asJson) io.out << (servers.empty() ? "" : "\n");
    // ShowStatus clears io.json before it returns, so it has to be set again for each URL and once
    // more for the lag report after the loop.
    io.json = asJson;
    ServerVersion server;
    // User information in the URL is left out of the name used in the lag report; the fetch itself
    // gets the full target.
    server.url = platform::UrlWithoutUserInfo(target);
    worst = std::max(worst, ShowStatus(target, asJson, io, &server.version));
    servers.push_back(std::move(server));
  }
  io.json = asJson;
  return std::max(worst, ReportLaggingServers(servers, io));
}

namespace {

int ShowStatus(const std::string& target, bool asJson, CommandIo& io, std::int32_t* version) {
  std::string error;
  *version = -1;
  ServedManifest served;
  if (!FetchServedManifest(ReleaseBaseUrl(target), &served, &error)) {
    return CannotRun(io, "status", error);
  }
  const ManifestCheck check = CheckManifestText(served.text);
  // A manifest that was fetched but is refused leaves *version at -1, just like a failed fetch, so
  // the comparison of servers sees no version for it.
  if (!check.rejection.rejected()) *version = check.manifest.version;
  const bool revalidated = CachesRevalidate(served);
  if (asJson) {
    JsonWriter json(io.out);
    json.BeginObject();
    json.Key("url").String(served.shownUrl());
    json.Key("headers").BeginObject();
    for (const char* name : kCacheHeaders) {
      const auto it = served.headers.find(name);
      json.Key(LowerAscii(name));
      // A header the server did not send is written as null, so the same keys appear in every
      // document.
      if (it == served.headers.end()) {
        json.Null();
      } else {
        json.String(it->second);
      }
    }
    json.EndObject();
    json.Key("caches_revalidate").Bool(revalidated);
    // The extra name passed here is the JSON counterpart of the note that the text form prints at
    // its end.
    WriteManifestCheckJson(check, json,
                           revalidated ? std::vector<std::string>{}
                                       : std::vector<std::string>{"caches-not-revalidated"});
    WriteSignatureJson(served.text, json);
    json.EndObject();
    json.Finish();
  } else {
    io.out << "url " << served.shownUrl() << "\n";
    PrintManifestCheck(check, true, io.out);
    io.out << "signature " << DescribeManifestSignature(served.text) << "\n";
    for (const char* name : kCacheHeaders) {
      const auto it = served.headers.find(name);
      io.out << LowerAscii(name) << " "
             << (it == served.headers.end() ? "(none)" : Printable(it->second)) << "\n";
    }
    if (!revalidated) {
      io.out << "note: no Cache-Control no-cache on the manifest: a cache or CDN on the way may "
                "hand out an old one\n";
    }
  }
  // The document above already says why.
  io.json = false;
  // A refused manifest is still shown in full above; only then does the command fail.
  if (check.rejection.rejected()) {
    return Failure(io, "status", DescribeRejection(check.rejection, served.shownUrl()));
  }
  return kExitOk;
}

}  // namespace

}  // namespace miren::tools
