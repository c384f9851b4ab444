/*
 * Checks the files a manifest lists, and its chunk store if it has one, against a folder or a
 * server. RunVerifyCommand settles the options and the thread count, then calls VerifyOne for each
 * target. VerifyOne obtains the manifest, reads it by the launcher's rules, runs the checks and
 * prints text or JSON. It also fills a ServerVersion, and with several targets these are compared
 * at the end by ReportLaggingServers. The worst exit code wins.
 */
#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "platform/http.h"
#include "platform/system_info.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/commands/server_lag.h"
#include "tools/output/json_writer.h"
#include "tools/output/output_text.h"
#include "tools/output/progress_bar.h"
#include "tools/release/manifest_check.h"
#include "tools/release/manifest_signing.h"
#include "tools/release/native_folder.h"
#include "tools/release/release_verify.h"
#include "tools/release/served_manifest.h"
#include "tools/release/store_verify.h"

namespace miren::tools {
namespace {

constexpr char kVerifyUsage[] =
    "usage: patchtool verify TARGET [TARGET ...] [--manifest FILE] [--threads N] [--json]\n"
    "\n"
    "Checks that every file a manifest lists is in TARGET with the listed size and\n"
    "MD5 digest, and names each one that is missing, of another size or of other\n"
    "bytes, and which key signed the manifest. Exits with 0 when every file\n"
    "matches, 1 when one does not, and 2 when nothing could be checked (no\n"
    "manifest, one the launcher refuses, a server that does not answer).\n"
    "\n"
    "TARGET is a folder (a game folder or a release folder) or the URL a release\n"
    "is published under; over HTTP every file is fetched and hashed as it streams\n"
    "in, and nothing is written to disk.\n"
    "\n"
    "With several TARGETs (a primary and its mirrors) each is checked in turn,\n"
    "then the ones that lag are named: an older version than the newest one\n"
    "seen, no usable manifest, or files that do not match. The exit code is the\n"
    "worst of them, and at least 1 when one lags.\n"
    "\n"
    "  --manifest FILE  the manifest to check against (default: TARGET/manifest.txt,\n"
    "                   for a URL the one the server hands out)\n"
    "  --threads N      files checked at once, 1 to 64 (default 16 for a URL, one\n"
    "                   per processor for a folder)\n"
    "  --json           print one JSON document with the same facts instead\n"
    "\n"
    "When the manifest has \"delta\" lines, the chunk store is checked too: every\n"
    "index, part and chunk they name must be there and hash right.\n";

// Used for every target as soon as one of them is a URL; otherwise the processor count applies.
constexpr std::int32_t kDefaultUrlThreads = 16;
constexpr std::int32_t kMaxThreads = 64;

// Prints the findings first and the verdict last. Each finding is taken as one file, so a single
// finding among three files ends in "1 of 3 files does not match", and none in "all 3 files
// match". Paths and details pass through Printable because they come from the manifest or the
// check and land on a terminal.
void PrintResult(const VerifyResult& result, std::ostream& out) {
  for (const VerifyFinding& finding : result.findings) {
    out << FindingKindName(finding.kind) << " " << Printable(finding.path) << ": "
        << Printable(finding.detail) << "\n";
  }
  if (result.findings.empty()) {
    out << (result.files == 1 ? "the file matches"
                              : "all " + CountOf(result.files, "file") + " match")
        << " (" << FormatBytes(result.bytes) << ")\n";
  } else {
    out << result.findings.size() << " of " << CountOf(result.files, "file")
        << (result.findings.size() == 1 ? " does" : " do") << " not match\n";
  }
}

void WriteResultJson(const std::string& target, const std::string& manifestSource,
                     std::int32_t version, std::string_view manifestText,
                     const VerifyResult& result, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Key("target").String(target);
  json.Key("manifest").String(manifestSource);
  json.Key("version").Number(version);
  WriteSignatureJson(manifestText, json);
  json.Key("files").Unsigned(result.files);
  json.Key("bytes").Unsigned(result.bytes);
  json.Key("matching").Unsigned(result.files - result.findings.size());
  json.Key("failing").Unsigned(result.findings.size());
  json.Key("findings").BeginArray();
  // Path and detail are handed to the JSON writer as they are, without the Printable step of the
  // text form.
  for (const VerifyFinding& finding : result.findings) {
    json.BeginObject();
    json.Key("kind").String(FindingKindName(finding.kind));
    json.Key("path").String(finding.path);
    json.Key("detail").String(finding.detail);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  json.Finish();
}

int VerifyOne(const ParsedArguments& parsed, const std::string& target, std::int32_t threads,
              CommandIo& io, ServerVersion* server);

}  // namespace

int RunVerifyCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  // Set from the raw arguments so that it already holds when ParseArguments fails and the error is
  // reported.
  io.json = AsksForJson(args);
  const std::vector<OptionRule> rules = {{"--manifest"}, {"--threads"}, {"--json", false}};
  if (!ParseArguments(args, rules, &parsed, &error)) return UsageError(io, "verify", error);
  if (parsed.help) {
    io.out << kVerifyUsage;
    return kExitOk;
  }
  if (parsed.positionals.empty()) return UsageError(io, "verify", "give a TARGET");
  bool anyOverHttp = false;
  // The flag gathers over all targets, because one thread count serves the whole run: a folder
  // checked along with a URL also gets the URL default of 16.
  for (const std::string& target : parsed.positionals) anyOverHttp |= IsHttpUrl(target);
  std::int32_t threads =
      anyOverHttp ? kDefaultUrlThreads : static_cast<std::int32_t>(platform::ProcessorCount());
  // An explicit --threads replaces either default and must lie within 1 to kMaxThreads; text that
  // is no number is refused in the same way.
  if (parsed.Has("--threads") &&
      (!ParseInt32(parsed.Value("--threads"), &threads) || threads < 1 || threads > kMaxThreads)) {
    return UsageError(io, "verify", "--threads takes a number from 1 to 64");
  }
  if (parsed.positionals.size() == 1) {
    // A single target is not compared with others, so what VerifyOne records about it is dropped.
    ServerVersion server;
    return VerifyOne(parsed, parsed.positionals[0], threads, io, &server);
  }
  std::vector<ServerVersion> servers;
  int worst = kExitOk;
  for (const std::string& target : parsed.positionals) {
    // Separates the text reports by a blank line; between JSON documents none is written.
    if (!servers.empty() && !parsed.Has("--json")) io.out << "\n";
    io.json = AsksForJson(args);
    ServerVersion server;
    // Every target is checked even after one has failed, and the largest code is kept: results of
    // 0, 2 and 1 give 2.
    worst = std::max(worst, VerifyOne(parsed, target, threads, io, &server));
    servers.push_back(std::move(server));
  }
  io.json = AsksForJson(args);
  return std::max(worst, ReportLaggingServers(servers, io));
}

namespace {

int VerifyOne(const ParsedArguments& parsed, const std::string& target, std::int32_t threads,
              CommandIo& io, ServerVersion* server) {
  std::string error;
  const bool overHttp = IsHttpUrl(target);
  server->url = overHttp ? platform::UrlWithoutUserInfo(target) : target;
  // Set before the first possible return, so a target whose folder or manifest cannot be used goes
  // into the comparison with version -1 and not with a version it never showed.
  server->version = -1;
  if (!overHttp && !CheckIsFolder(target, &error)) return CannotRun(io, "verify", error);
  // A URL's user information is a password: it is never printed.
  const std::string shownTarget = overHttp ? platform::UrlWithoutUserInfo(target) : target;
  std::string text;
  std::string manifestSource;
  const std::string baseUrl = overHttp ? ReleaseBaseUrl(target) : "";
  // The option outranks the target's own manifest, for a URL too: the listed files are then still
  // fetched from the server, but checked against the local manifest. Without it, a URL's manifest
  // is fetched right here and a folder's is only named, to be read below.
  if (parsed.Has("--manifest")) {
    manifestSource = parsed.Value("--manifest");
  } else if (overHttp) {
    ServedManifest served;
    if (!FetchServedManifest(baseUrl, &served, &error)) return CannotRun(io, "verify", error);
    manifestSource = served.shownUrl();
    text = std::move(served.text);
  } else {
    manifestSource = WithTrailingSeparator(target) + "manifest.txt";
  }
  // Skipped only when the text has already come from the server. In the other cases manifestSource
  // is a path on this machine.
  if (!overHttp || parsed.Has("--manifest")) {
    if (!platform::ReadWholeFile(manifestSource, &text)) {
      return CannotRun(io, "verify", CannotRead(manifestSource));
    }
  }
  PatchManifest manifest;
  const ManifestRejection rejection = ReadManifestAsLauncher(text, &manifest);
  // A refused manifest counts as "could not be checked", not as a mismatch, because there is no
  // reliable list of files to compare.
  if (rejection.rejected()) {
    return CannotRun(io, "verify", DescribeRejection(rejection, manifestSource));
  }
  server->version = manifest.version;
  const bool json = parsed.Has("--json");
  std::uint64_t totalBytes = 0;
  // The sum is kept in 64 bits and serves both the heading and the progress bar's total.
  for (const ManifestFile& file : manifest.files) totalBytes += file.size;
  if (!json) {
    // The heading ends in a flush so that it is visible before the check, which can take long, and
    // before the bar starts on the error stream.
    io.out << "verifying " << Printable(shownTarget) << " against " << Printable(manifestSource)
           << ": version " << manifest.version << ", " << CountOf(manifest.files.size(), "file")
           << " (" << FormatBytes(totalBytes) << "), " << DescribeManifestSignature(text)
           << std::endl;
  }
  // The bar writes to the error stream, so standard output holds nothing but the report or the
  // JSON document.
  ProgressBar bar(io.err, io.progressOnTerminal, manifest.files.size(), totalBytes);
  // The same check runs for both kinds of target; only the checker passed in differs, fetching
  // below baseUrl or reading from the folder. The callback borrows the bar, which is finished only
  // after VerifyFiles has returned.
  VerifyResult result =
      VerifyFiles(manifest.files, static_cast<unsigned>(threads),
                  overHttp ? UrlChecker(baseUrl) : FolderChecker(target),
                  [&bar](std::size_t files, std::uint64_t bytes) { bar.Update(files, bytes); });
  bar.Finish();
  StoreVerifyResult store;
  // Without "delta" lines the store is not looked at, and the empty result then counts as
  // matching.
  if (!manifest.deltas.empty()) {
    store = VerifyStore(overHttp ? baseUrl : target, overHttp, manifest,
                        static_cast<unsigned>(threads));
  }
  const bool storeMatches = store.findings.empty();
  // The findings are merged for the JSON form only. The text form keeps them apart, so that the
  // sentence about files counts files alone and the store gets its own line.
  if (json) {
    // The store's findings are findings like the files', named by their store paths.
    result.findings.insert(result.findings.end(), store.findings.begin(), store.findings.end());
    WriteResultJson(shownTarget, manifestSource, manifest.version, text, result, io.out);
    server->matches = result.findings.empty();
    return result.findings.empty() ? kExitOk : kExitFailed;
  }
  PrintResult(result, io.out);
  if (!manifest.deltas.empty()) {
    for (const VerifyFinding& finding : store.findings) {
      io.out << FindingKindName(finding.kind) << " " << Printable(finding.path) << ": "
             << Printable(finding.detail) << "\n";
    }
    io.out << "chunk store: " << CountOf(store.indexes, "index", "indexes") << " and "
           << CountOf(store.chunks, "chunk")
           << (storeMatches ? " checked, all match"
                            : " checked, " + CountOf(store.findings.size(), "problem"))
           << "\n";
  }
  // Both parts must match: intact files with one bad chunk still give a failing exit code and mark
  // the target as not matching.
  server->matches = result.findings.empty() && storeMatches;
  return server->matches ? kExitOk : kExitFailed;
}

}  // namespace

}  // namespace miren::tools
