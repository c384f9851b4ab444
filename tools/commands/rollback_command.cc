/*
 * Brings an older release back by publishing its kept copies under a new, higher version number.
 * The publish session is opened before the history and the live manifest are read, so another
 * publish cannot change them between the reading and the switch. The kept manifest is renumbered,
 * checked and planned against the web root, and its files are copied; PutReleaseLive and
 * FinishPublish then do the rest as for a publish. Every failure before the manifest is placed
 * leaves clients on the old one.
 */
#include <algorithm>
#include <limits>

#include "patch/manifest_rules.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/commands/publish_outcome.h"
#include "tools/output/output_text.h"
#include "tools/output/progress_bar.h"
#include "tools/release/manifest_check.h"
#include "tools/release/native_folder.h"
#include "tools/release/release_history.h"
#include "tools/release/release_publish.h"

namespace miren::tools {
namespace {

constexpr char kRollbackUsage[] =
    "usage: patchtool rollback WEB_ROOT VERSION [--keep N] [--keep-vanished] [--wait]\n"
    "                          [--json]\n"
    "\n"
    "Makes the release VERSION, kept under WEB_ROOT/releases/ by an earlier publish,\n"
    "live again under a new version number above every one published (clients\n"
    "update only to a higher number): its files are restored from the kept copies,\n"
    "checked against its manifest and renamed into place, then the manifest goes\n"
    "live with the new number. Files the live release has and VERSION lacks get\n"
    "\"remove\" lines, as publish gives them.\n"
    "\n"
    "  --keep N         releases kept for rollback, the live one included (default 10)\n"
    "  --keep-vanished  add no \"remove\" lines\n"
    "  --wait           wait for a publish already running instead of failing\n"
    "  --json           print one JSON summary (or error) instead\n"
    "\n"
    "Exits with 0 when the release is live, 1 when VERSION is not kept or its files\n"
    "are damaged, and 2 when it could not run.\n";

// Used in the error for an unknown version, where an empty list has to read as "none" and not as a
// gap in the sentence.
std::string KeptList(const std::vector<std::int32_t>& versions) {
  if (versions.empty()) return "none";
  std::string list;
  for (const std::int32_t version : versions) {
    if (!list.empty()) list += ", ";
    list += std::to_string(version);
  }
  return list;
}

}  // namespace

int RunRollbackCommand(const Arguments& args, CommandIo& io) {
  // Decided before the arguments are parsed, so that a usage error can already be reported as
  // JSON.
  io.json = AsksForJson(args);
  ParsedArguments parsed;
  std::string error;
  const std::vector<OptionRule> rules = {
      {"--keep"}, {"--keep-vanished", false}, {"--wait", false}, {"--json", false}};
  if (!ParseArguments(args, rules, &parsed, &error)) return UsageError(io, "rollback", error);
  if (parsed.help) {
    io.out << kRollbackUsage;
    return kExitOk;
  }
  std::int32_t version = 0;
  if (parsed.positionals.size() != 2 || !ParseInt32(parsed.positionals[1], &version)) {
    return UsageError(io, "rollback", "give WEB_ROOT and the VERSION to make live again");
  }
  std::int32_t keep = 10;
  // The default stays when the option is absent. Refusing values below 1 also matters for the cast
  // to std::size_t at the end, which would turn a negative number into a huge one.
  if (parsed.Has("--keep") && (!ParseInt32(parsed.Value("--keep"), &keep) || keep < 1)) {
    return UsageError(io, "rollback", "--keep takes a number of releases, 1 or more");
  }
  const std::string& webRoot = parsed.positionals[0];
  if (!CheckIsFolder(webRoot, &error)) return Failure(io, "rollback", error);
  PublishSession session;
  const PublishSession::Outcome opened = session.Open(
      webRoot, parsed.Has("--wait"),
      [&] { io.err << "waiting for another publish in " << webRoot << "\n"; }, &error);
  if (opened != PublishSession::Outcome::kOpen) return CannotRun(io, "rollback", error);
  // Paths below are built by plain appending, as in root + "manifest.txt", so they use the
  // session's form of the folder and not the one typed by the user, which appears only in
  // messages.
  const std::string& root = session.webRoot();

  const std::vector<std::int32_t> kept = KeptVersions(root);
  // Both this search and kept.back() below need the versions in ascending order. Passing the check
  // also proves that the list is not empty, which back() requires.
  if (!std::binary_search(kept.begin(), kept.end(), version)) {
    return Failure(io, "rollback",
                   "version " + std::to_string(version) + " is not kept in " + webRoot +
                       " (kept: " + KeptList(kept) + ")");
  }
  std::string keptText;
  const std::string keptPath = KeptManifestPath(root, version);
  if (!platform::ReadWholeFile(keptPath, &keptText)) {
    return Failure(io, "rollback", CannotRead(keptPath));
  }
  PatchManifest live;
  std::string liveText;
  std::int32_t highest = kept.back();
  // A live manifest that is missing or does not parse is no obstacle: the highest kept version
  // then decides alone. With 3, 4 and 5 kept and 7 live, the rollback becomes version 8; without a
  // usable live manifest it becomes 6.
  if (platform::ReadWholeFile(root + "manifest.txt", &liveText) && ParseManifest(liveText, &live)) {
    highest = std::max(highest, live.version);
  }
  // Adding 1 to the largest int32 would overflow, so this has to be ruled out before the new
  // number is formed.
  if (highest == std::numeric_limits<std::int32_t>::max()) {
    return Failure(io, "rollback", "version " + std::to_string(highest) + " has no higher number");
  }
  const std::string text = WithVersion(keptText, highest + 1);
  PatchManifest manifest;
  // The renumbered text is checked, not the kept one, because it is what clients will get. The
  // error names the kept file, since that is where a bad line would come from.
  const ManifestRejection rejection = ReadManifestAsLauncher(text, &manifest);
  if (rejection.rejected()) return Failure(io, "rollback", DescribeRejection(rejection, keptPath));

  PublishRules publishRules;
  publishRules.keepVanished = parsed.Has("--keep-vanished");
  publishRules.rehash = true;  // the kept copies are read anyway; trust only bytes
  PublishPlan plan;
  const unsigned threads = platform::ProcessorCount();
  // `manifest` is moved into the call, so the code below reads plan.manifest only. The empty cache
  // offers no remembered digests to go by.
  PlanPublish(text, std::move(manifest), root, ServedFileCache(), publishRules, threads, &plan);
  const std::string keptFiles = KeptFilesFolder(root, version);
  if (!io.json) {
    // The flush puts this line on screen before the progress bar starts drawing on the error
    // stream.
    io.out << "rolling back to version " << version << " as version " << plan.manifest.version
           << ": " << CountOf(plan.copies.size(), "file") << " to restore ("
           << FormatBytes(plan.copyBytes) << "), " << plan.unchanged << " unchanged" << std::endl;
  }
  ProgressBar bar(io.err, io.progressOnTerminal, plan.copies.size(), plan.copyBytes);
  const bool copied = CopyPlannedFiles(
      plan, keptFiles, session, threads,
      [&bar](std::size_t files, std::uint64_t bytes) { bar.Update(files, bytes); }, &error);
  // Finished on success and failure alike, before an error message can land in the middle of the
  // bar.
  bar.Finish();
  if (!copied) {
    return Failure(io, "rollback",
                   error + "; the kept release is damaged, clients see the old manifest");
  }
  PublishOutcome outcome;
  const int placed = PutReleaseLive("rollback", session, plan, &outcome, io);
  // PutReleaseLive has already printed its failure, so only the exit code is passed on.
  if (placed != kExitOk) return placed;
  // Saved only once the release is live, for the manifest that was just placed.
  SaveServedFileCache(ServedFileCachePath(session.folder()), root, plan.manifest);
  // Rollback deletes no unlisted files, so those of the release it replaces stay in the web root;
  // only the history is trimmed.
  return FinishPublish("rollback", session, plan, DeleteMode::kNone, static_cast<std::size_t>(keep),
                       &outcome, io);
}

}  // namespace miren::tools
