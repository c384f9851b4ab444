// "patchtool store": the chunk store for a release already in a web root;
// "patchtool gc": the store without what old releases alone used.
#include "patch/delta/store_layout.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/output/output_text.h"
#include "tools/output/progress_bar.h"
#include "tools/release/native_folder.h"
#include "tools/release/publish_delta.h"
#include "tools/release/publish_session.h"
#include "tools/release/release_publish.h"
#include "tools/release/store_gc.h"

namespace miren::tools {
namespace {

constexpr char kStoreUsage[] =
    "usage: patchtool store WEB_ROOT\n"
    "\n"
    "Writes the chunk store (WEB_ROOT/delta-store) for the release that\n"
    "WEB_ROOT/manifest.txt describes, as patchtool publish does: every listed file\n"
    "of 256 KiB or more is checked against the manifest, cut into chunks, and its\n"
    "new chunks and its index stored; then manifest.txt is replaced, in one step,\n"
    "by the same manifest with a \"delta\" line per indexed file.\n";

constexpr char kGcUsage[] =
    "usage: patchtool gc WEB_ROOT [--keep N]\n"
    "\n"
    "Deletes the chunks and indexes of WEB_ROOT/delta-store that none of the last N\n"
    "published releases (default 3) and not the live manifest.txt use. Launchers\n"
    "of older releases still update from the whole files.\n";

}  // namespace

// Runs in a fixed order: read and parse the manifest, open the session, store chunks and indexes,
// and replace manifest.txt last. A failure at any step returns at once, and its message says what
// became of the manifest wherever the session or the store was already involved.
int RunStoreCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(args, {}, &parsed, &error)) return UsageError(io, "store", error);
  if (parsed.help) {
    io.out << kStoreUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 1) return UsageError(io, "store", "give WEB_ROOT");
  const std::string& webRoot = parsed.positionals[0];
  if (!CheckIsFolder(webRoot, &error)) return Failure(io, "store", error);
  PublishPlan plan;
  const std::string manifestPath = WithTrailingSeparator(webRoot) + "manifest.txt";
  if (!platform::ReadWholeFile(manifestPath, &plan.manifestText)) {
    return Failure(io, "store", CannotRead(manifestPath));
  }
  // The parsed form is needed below for the list of files, while the text is kept beside it
  // because it is what gets published again.
  if (!ParseManifest(plan.manifestText, &plan.manifest)) {
    return Failure(io, "store", manifestPath + " has no \"version\" line; the launcher rejects it");
  }
  // The publish lock: no publish may replace manifest.txt meanwhile; its
  // staging folder holds the temporaries.
  PublishSession session;
  // Every outcome but kOpen ends the command here, before PublishDeltaStore has run.
  if (session.Open(webRoot, /*wait=*/false, {}, &error) != PublishSession::Outcome::kOpen) {
    return Failure(io, "store", error + "; manifest.txt unchanged");
  }
  DeltaPublish publish;
  // The parsed manifest goes in as input and the text by pointer, so that the text placed below
  // carries the "delta" lines. The callback borrows the session by reference and hands out its
  // temporaries, so the session must outlive this call.
  if (!PublishDeltaStore(webRoot, plan.manifest, platform::ProcessorCount(), &plan.manifestText,
                         &publish, &error, [&session] { return session.NewTemporary(); })) {
    return Failure(io, "store", error + "; manifest.txt unchanged");
  }
  // This has to come after the store is written: a manifest placed earlier would name indexes and
  // chunks that clients could not fetch yet. The session is a local of this function and so still
  // exists here.
  if (!PlaceManifest(plan.manifestText, session, &error)) {
    return Failure(io, "store", error + "; clients see the old manifest");
  }
  io.out << DeltaSummary(publish.stats) << "\nmanifest.txt in place with "
         << CountOf(publish.deltas.size(), "\"delta\" line") << std::endl;
  return kExitOk;
}

int RunGcCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(args, {{"--keep"}}, &parsed, &error)) return UsageError(io, "gc", error);
  if (parsed.help) {
    io.out << kGcUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 1) return UsageError(io, "gc", "give WEB_ROOT");
  // The default stands unless --keep is given. With it, ParseInt32 overwrites the value and
  // anything below 1 is refused, so --keep 0 is a usage error and not a request to drop every
  // release.
  std::int32_t keep = kDefaultKeptReleases;
  if (parsed.Has("--keep") && (!ParseInt32(parsed.Value("--keep"), &keep) || keep < 1)) {
    return UsageError(io, "gc", "--keep takes a number of at least 1");
  }
  const std::string& webRoot = parsed.positionals[0];
  if (!CheckIsFolder(webRoot, &error)) return Failure(io, "gc", error);
  GcResult result;
  // Two kinds of failure are kept apart: a false result ends the command without a summary, while
  // entries in result.failures leave the collection's counts usable.
  if (!CollectGarbage(webRoot, keep, &result, &error)) return Failure(io, "gc", error);
  // Single failures go to the error stream and the summary is still printed, so the output tells
  // both what was deleted and what went wrong.
  for (const std::string& failure : result.failures) io.err << "patchtool gc: " << failure << "\n";
  io.out << "kept " << CountOf(result.releasesKept, "release") << " ("
         << CountOf(result.indexesKept, "index", "indexes") << ", "
         << CountOf(result.chunksKept, "chunk") << "); deleted "
         << CountOf(result.chunksDeleted, "chunk") << ", "
         << CountOf(result.indexesDeleted, "index", "indexes") << " and "
         << CountOf(result.recordsDeleted, "release record") << " ("
         << FormatBytes(result.bytesDeleted) << ")\n";
  // One recorded failure is enough for a failing exit code, even when other chunks were deleted.
  return result.failures.empty() ? kExitOk : kExitFailed;
}

}  // namespace miren::tools
