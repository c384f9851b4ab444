/*
 * Publishes a release folder into one or more web roots so that clients never meet a manifest
 * naming files that are not there. RunPublishCommand parses the arguments, checks the folders and
 * reads the release manifest once, then hands it to DryRun for each root or to Publish. Publish
 * works in two passes: StageRoot locks a root, plans, copies files, builds the chunk store and
 * signs, and after all roots have passed that stage the manifests go live one by one. A
 * RootPublish carries the lock and the plan from the first pass to the second.
 */
#include <memory>
#include <vector>

#include "platform/published_files.h"
#include "platform/system_info.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/commands/publish_outcome.h"
#include "tools/commands/signing_options.h"
#include "tools/output/json_writer.h"
#include "tools/output/output_text.h"
#include "tools/output/progress_bar.h"
#include "tools/release/native_folder.h"
#include "tools/release/publish_delta.h"
#include "tools/release/release_history.h"
#include "tools/release/release_publish.h"

namespace miren::tools {
namespace {

// Shown for --help, followed by the signing usage. The options and the default of 10 are spelled
// out by hand here, so a change to the rules in ParseRequest or to kDefaultKeep needs a matching
// change in this text.
constexpr char kPublishUsage[] =
    "usage: patchtool publish RELEASE_DIR WEB_ROOT [WEB_ROOT ...] [--delete-unlisted[=now]]\n"
    "                         [--dry-run]\n"
    "                         [--keep N] [--keep-vanished] [--allow-launcher-ini]\n"
    "                         [--rehash] [--wait] [--json] [--no-delta]\n"
    "                         [--key KEY_FILE [--expires DAYS] | --unsigned]\n"
    "\n"
    "Copies the release that RELEASE_DIR/manifest.txt describes into WEB_ROOT, the\n"
    "folder a web server serves, in the order clients need: every new or changed\n"
    "file first, each written into WEB_ROOT.publishing (beside the web root, never\n"
    "served), checked against the manifest and renamed into place, then\n"
    "manifest.txt last, the same way. A client never sees a manifest naming a file\n"
    "that is not there yet. Files already served with the listed size and MD5 are\n"
    "not copied again; published files are readable by everyone (0644, folders\n"
    "0755). One publish runs at a time in a web root.\n"
    "\n"
    "With several web roots (mirrors), the files and the chunk store go into every\n"
    "one of them first, and only then is each manifest.txt put in place, so no\n"
    "mirror ever names a file it lacks. When a root fails before that, no\n"
    "manifest changed anywhere. --json prints one summary per web root.\n"
    "\n"
    "Files the live manifest listed that the release lacks get \"remove\" lines, so\n"
    "clients delete them. Each release is kept under WEB_ROOT/releases/<version>/\n"
    "for patchtool rollback. The launcher's own state files are refused.\n"
    "Before the manifest, every file of 256 KiB or more is cut into chunks for the\n"
    "chunk store (WEB_ROOT/delta-store), and the manifest gets a \"delta\" line per\n"
    "file naming its chunk index, so launchers fetch only the chunks they lack.\n"
    "\n"
    "  --delete-unlisted      once the new manifest is in place, delete the files\n"
    "                         neither it nor the previous live manifest lists\n"
    "                         (clients still fetching the previous release keep\n"
    "                         them); =now also deletes the previous release's\n"
    "  --dry-run              list what would be copied and deleted; change nothing\n"
    "  --keep N               releases kept for rollback, the live one included\n"
    "                         (default 10)\n"
    "  --keep-vanished        add no \"remove\" lines for files the release dropped\n"
    "  --allow-launcher-ini   ship launcher\\launcher.ini (it names the patch server)\n"
    "  --rehash               hash every served file instead of trusting the sizes\n"
    "                         and times recorded by the last publish\n"
    "  --wait                 wait for a publish already running instead of failing\n"
    "  --json                 print one JSON summary (or error) instead\n"
    "  --no-delta             write no chunk store and no \"delta\" lines\n"
    "\n"
    "Exits with 0 when the release is live, 1 when the release or the web root is\n"
    "wrong, and 2 when it could not run (usage, another publish running, no room).\n";

constexpr std::int32_t kDefaultKeep = 10;

// Filled once by ParseRequest and then passed as const to the work on each web root, so all
// mirrors are published under the same rules.
struct PublishRequest {
  std::string release;
  std::vector<std::string> webRoots;
  PublishRules rules;
  // A bare --delete-unlisted sets kGrace, which spares the previous release's files, and =now sets
  // kNow.
  DeleteMode deleteMode = DeleteMode::kNone;
  bool dryRun = false;
  bool wait = false;
  bool noDelta = false;  // --no-delta: no chunk store, no "delta" lines
  std::size_t keep = kDefaultKeep;
  ParsedArguments signing;  // --key, --expires, --unsigned
};

// Signs the planned manifest (or refuses an unsigned one over a signed live
// one) before anything is copied.
bool SignPlannedManifest(const PublishRequest& request, const std::string& webRoot,
                         PublishPlan* plan, CommandIo& io, std::string* error,
                         bool keyCheckOnly = false) {
  std::string note;
  // manifestText goes in by pointer because signing may change it. A dry run and a key check share
  // one flag, so both go through the key and the rules without the full signing step.
  if (!PreparePublishSignature(request.signing, request.release, webRoot,
                               request.dryRun || keyCheckOnly, platform::ProcessorCount(),
                               &plan->manifestText, &note, error)) {
    *error += "; nothing published";
    return false;
  }
  // With --json standard output is kept for the JSON summary, so the note is dropped there.
  if (!note.empty() && !io.json) io.out << note << "\n";
  return true;
}

// Returns kExitOk for a usable request and also for --help, so the caller has to look at *help
// before using the request. On help or an error the request may be partly filled or untouched.
int ParseRequest(const Arguments& args, CommandIo& io, PublishRequest* request, bool* help) {
  ParsedArguments parsed;
  std::string error;
  // A false in second place marks a plain switch. --keep lacks it and so takes a value, and the
  // last flag of --delete-unlisted lets it stand alone or with "=now".
  std::vector<OptionRule> rules = {{"--delete-unlisted", false, false, true},
                                   {"--dry-run", false},
                                   {"--keep"},
                                   {"--keep-vanished", false},
                                   {"--allow-launcher-ini", false},
                                   {"--rehash", false},
                                   {"--wait", false},
                                   {"--json", false},
                                   {"--no-delta", false}};
  for (OptionRule& rule : PublishSigningOptions()) rules.push_back(std::move(rule));
  if (!ParseArguments(args, rules, &parsed, &error)) return UsageError(io, "publish", error);
  *help = parsed.help;
  if (parsed.help) return kExitOk;
  // The first positional is the release and the rest are web roots, so two is the minimum; this
  // also keeps begin() + 1 below within the list.
  if (parsed.positionals.size() < 2) {
    return UsageError(io, "publish", "give RELEASE_DIR and WEB_ROOT");
  }
  if (!CheckPublishSigningOptions(parsed, &error)) return UsageError(io, "publish", error);
  request->signing = parsed;
  request->release = parsed.positionals[0];
  request->webRoots.assign(parsed.positionals.begin() + 1, parsed.positionals.end());
  if (parsed.Has("--delete-unlisted")) {
    // The value is empty for the bare option. For example "--delete-unlisted" gives kGrace,
    // "--delete-unlisted=now" gives kNow, and "--delete-unlisted=later" is a usage error.
    const std::string when = parsed.Value("--delete-unlisted");
    if (!when.empty() && when != "now") {
      return UsageError(io, "publish", "--delete-unlisted takes no value or =now");
    }
    request->deleteMode = when.empty() ? DeleteMode::kGrace : DeleteMode::kNow;
  }
  std::int32_t keep = kDefaultKeep;
  // The range is tested while the number is still signed: "--keep 0" and "--keep -1" stop here,
  // whereas -1 converted to std::size_t would mean an enormous count. Without the option keep
  // stays 10.
  if (parsed.Has("--keep") && (!ParseInt32(parsed.Value("--keep"), &keep) || keep < 1)) {
    return UsageError(io, "publish", "--keep takes a number of releases, 1 or more");
  }
  request->keep = static_cast<std::size_t>(keep);
  request->dryRun = parsed.Has("--dry-run");
  request->wait = parsed.Has("--wait");
  request->noDelta = parsed.Has("--no-delta");
  request->rules.keepVanished = parsed.Has("--keep-vanished");
  request->rules.allowLauncherIni = parsed.Has("--allow-launcher-ini");
  request->rules.rehash = parsed.Has("--rehash");
  return kExitOk;
}

// Earlier versions of publish left interrupted temporaries inside the web
// root, where the server hands them out.
void DeleteOldTemporaries(const std::string& root, const PublishPlan& plan, CommandIo& io) {
  std::vector<std::string> unlisted;
  std::string error;
  // Files named by the planned or the live manifest are not candidates, even when their names look
  // like old temporaries. This is only tidying, so a failed search is passed over and a failed
  // delete becomes a warning; neither stops the publish.
  if (!FindUnlistedFiles(root, {&plan.manifest, &plan.live}, &unlisted, &error)) return;
  std::erase_if(unlisted, [](const std::string& path) { return !IsOldPublishTemporary(path); });
  for (const std::string& failure : DeleteFiles(root, unlisted)) {
    io.err << "warning: " << failure << "\n";
  }
}

// Opens no PublishSession and so takes no lock: it can run beside a real publish, and its answer
// holds for the moment it looked.
int DryRun(const PublishRequest& request, const std::string& webRoot, const std::string& text,
           const PatchManifest& manifest, CommandIo& io) {
  const std::string absolute = platform::AbsoluteFolderPath(webRoot);
  const std::string root = WithTrailingSeparator(absolute);
  // Reads the cache from the staging folder a real publish would use, so files it vouches for need
  // not be hashed again for the preview.
  const ServedFileCache cache =
      LoadServedFileCache(ServedFileCachePath(WithTrailingSeparator(StagingFolderFor(absolute))));
  PublishPlan plan;
  PlanPublish(text, manifest, root, cache, request.rules, platform::ProcessorCount(), &plan);
  PublishOutcome outcome;
  outcome.dryRun = true;
  std::string error;
  if (!SignPlannedManifest(request, webRoot, &plan, io, &error)) {
    return Failure(io, "publish", error);
  }
  if (!io.json && request.webRoots.size() > 1) io.out << "in " << webRoot << ":\n";
  // Without deletion the count says what stays unlisted in the web root.
  outcome.deleting = request.deleteMode != DeleteMode::kNone;
  // When nothing is to be deleted the search still runs, in the widest mode, to fill the count.
  // outcome.deleting stays false then, which keeps the "would delete" lines below from appearing.
  if (!FindDeletions(root, plan, outcome.deleting ? request.deleteMode : DeleteMode::kNow,
                     &outcome.deleted, &error)) {
    return Failure(io, "publish", error);
  }
  if (!io.json) {
    for (const ManifestFile& file : plan.copies) {
      io.out << "would copy " << Printable(file.path) << " (" << FormatBytes(file.size) << ")\n";
    }
    for (const std::string& path : plan.addedRemoves) {
      io.out << "would add remove " << Printable(path) << "\n";
    }
    io.out << "would then put manifest.txt (version " << plan.manifest.version << ") in place\n";
    for (const std::string& path : outcome.deleted) {
      if (outcome.deleting) io.out << "would delete " << Printable(path) << "\n";
    }
  }
  // Runs in both output modes and once per web root, which is why --json yields one summary for
  // each.
  ReportPublish(plan, outcome, io);
  return kExitOk;
}

// One web root of a publish: its lock, its plan and where its cache goes.
struct RootPublish {
  std::string name;  // as given
  // Holds the root's lock, so a RootPublish has to live until its manifest is placed and the work
  // after it is done.
  PublishSession session;
  PublishPlan plan;
  std::string cachePath;
};

// Added to errors from the point where copying starts: new files may already be in the web root,
// but its manifest.txt is still the previous one.
constexpr char kNotPublished[] = "; manifest.txt not published, clients see the old one";

// Everything of a web root but its manifest: the files, the chunk store and
// the signature, with the root's lock held until the caller is done.
int StageRoot(const PublishRequest& request, std::string text, PatchManifest manifest,
              RootPublish* target, CommandIo& io) {
  std::string error;
  PublishSession& session = target->session;
  // Any outcome but kOpen ends with CannotRun, whether another publish is running or the root
  // could not be opened. The waiting message goes to standard error, so it cannot break the JSON.
  const PublishSession::Outcome opened = session.Open(
      target->name, request.wait,
      [&] { io.err << "waiting for another publish in " << target->name << "\n"; }, &error);
  if (opened != PublishSession::Outcome::kOpen) return CannotRun(io, "publish", error);
  // File work uses the session's path, while target->name, the spelling the operator typed,
  // appears in messages. The reference points into the session and is valid as long as target is.
  const std::string& root = session.webRoot();
  target->cachePath = ServedFileCachePath(session.folder());
  const unsigned threads = platform::ProcessorCount();
  PublishPlan& plan = target->plan;
  // text and manifest are this root's own copies and are moved into the plan, so read them from
  // there afterwards. Roots cannot share a plan: the "remove" lines depend on what each one serves
  // now.
  PlanPublish(std::move(text), std::move(manifest), root, LoadServedFileCache(target->cachePath),
              request.rules, threads, &plan);
  // With a key the signature covers the "delta" lines too, so it is made after
  // the store; the key is read now, so a bad one fails before anything is copied.
  const bool signsLater = request.signing.Has("--key");
  // Without --key signsLater is false, so this call is the complete check and the one near the end
  // is skipped. With --key it only tries the key.
  if (!SignPlannedManifest(request, target->name, &plan, io, &error, signsLater)) {
    return Failure(io, "publish", error);
  }
  // Comes after the signature check, so a refused publish deletes nothing, and before the space is
  // measured, so what the old temporaries held counts as free.
  DeleteOldTemporaries(root, plan, io);
  std::uint64_t freeBytes = 0;
  // With 1,000,000 bytes to copy and a manifest of 2,000 bytes this asks for 1,004,000. If the
  // free space cannot be read, the check is skipped and the publish goes on.
  const std::uint64_t neededBytes = plan.copyBytes + 2 * plan.manifestText.size();
  if (platform::FreeDiskBytes(root, &freeBytes) && freeBytes < neededBytes) {
    return CannotRun(io, "publish",
                     "not enough free space in " + target->name + ": the release needs " +
                         FormatBytes(neededBytes) + ", " + FormatBytes(freeBytes) +
                         " are free; nothing changed");
  }
  if (!io.json) {
    // std::endl flushes, so this line is out before the progress bar starts drawing on the other
    // stream.
    io.out << "publishing version " << plan.manifest.version << " into " << target->name << ": "
           << CountOf(plan.copies.size(), "file") << " to copy (" << FormatBytes(plan.copyBytes)
           << "), " << plan.unchanged << " unchanged" << std::endl;
  }
  ProgressBar bar(io.err, io.progressOnTerminal, plan.copies.size(), plan.copyBytes);
  const bool copied = CopyPlannedFiles(
      plan, request.release, session, threads,
      [&bar](std::size_t files, std::uint64_t bytes) { bar.Update(files, bytes); }, &error);
  // Ends the bar before the result is looked at, so an error message does not land in the middle
  // of it.
  bar.Finish();
  if (!copied) return Failure(io, "publish", error + kNotPublished);
  if (!request.noDelta) {
    DeltaPublish deltaPublish;
    // Temporaries in the session's staging folder: nothing half-written is ever served.
    if (!PublishDeltaStore(root, plan.manifest, threads, &plan.manifestText, &deltaPublish, &error,
                           [&session] { return session.NewTemporary(); })) {
      return Failure(io, "publish", error + kNotPublished);
    }
    if (!io.json) io.out << DeltaSummary(deltaPublish.stats) << std::endl;
  }
  // This signs the final text: a change to manifestText after this point would no longer match the
  // signature.
  if (signsLater && !SignPlannedManifest(request, target->name, &plan, io, &error)) {
    return Failure(io, "publish", error + kNotPublished);
  }
  return kExitOk;
}

// Any failure in the first loop returns before a manifest is touched. That guarantee rests on
// keeping the two loops apart: placing a manifest right after its own root is staged would leave
// mirrors on different releases when a later root fails.
int Publish(const PublishRequest& request, const std::string& text, const PatchManifest& manifest,
            CommandIo& io) {
  // Holding the roots by pointer keeps each session at a fixed address while the vector grows.
  // Their locks last until this function returns, so no other publish can change a staged root
  // while later ones are still copying.
  std::vector<std::unique_ptr<RootPublish>> roots;
  for (const std::string& webRoot : request.webRoots) {
    auto root = std::make_unique<RootPublish>();
    root->name = webRoot;
    const int staged = StageRoot(request, text, manifest, root.get(), io);
    if (staged != kExitOk) {
      // Printed when earlier roots were already staged, since their files may have changed
      // although their manifests did not.
      if (!roots.empty()) io.err << "no web root's manifest.txt changed\n";
      return staged;
    }
    roots.push_back(std::move(root));
  }
  // Only now that every root holds the files does any manifest name them.
  int worst = kExitOk;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    RootPublish& root = *roots[i];
    PublishOutcome outcome;
    const int placed = PutReleaseLive("publish", root.session, root.plan, &outcome, io);
    if (placed != kExitOk) {
      // With three roots and a failure at the second, the first is already live and stays so, the
      // second reports its own error, and the third is named here as not published.
      for (std::size_t later = i + 1; later < roots.size(); ++later) {
        io.err << "manifest.txt not published in " << roots[later]->name << "\n";
      }
      return placed;
    }
    // Nothing to record when every file was known already and none changed.
    if (!root.plan.noChange || !root.plan.cacheVouchedForAll) {
      SaveServedFileCache(root.cachePath, root.session.webRoot(), root.plan.manifest);
    }
    // Deleting and trimming old releases must wait until the new manifest is in place, because
    // clients may still follow the old one before that. A failure here does not stop the loop: the
    // remaining roots still get their manifests.
    const int finished = FinishPublish("publish", root.session, root.plan, request.deleteMode,
                                       request.keep, &outcome, io);
    // Keeps the first result that is not kExitOk: roots finishing with 0, 1 and 2 make the command
    // return 1.
    if (worst == kExitOk) worst = finished;
  }
  return worst;
}

}  // namespace

// io.json is set from the raw arguments before they are parsed, so that even a usage error can be
// reported as JSON.
int RunPublishCommand(const Arguments& args, CommandIo& io) {
  io.json = AsksForJson(args);
  PublishRequest request;
  bool help = false;
  const int parsed = ParseRequest(args, io, &request, &help);
  if (parsed != kExitOk) return parsed;
  if (help) {
    io.out << kPublishUsage << "\n" << kPublishSigningUsage;
    return kExitOk;
  }
  std::string error;
  if (!CheckIsFolder(request.release, &error)) return Failure(io, "publish", error);
  // All web roots are checked before any work starts, so a mistyped last root stops the command
  // while the first is still untouched.
  for (const std::string& webRoot : request.webRoots) {
    if (!CheckIsFolder(webRoot, &error)) return Failure(io, "publish", error);
  }
  std::string text;
  PatchManifest manifest;
  // An empty string means accepted; otherwise it holds the reason. The manifest is read once, so
  // all roots start from the same text even if the release folder changes meanwhile.
  const std::string refused = ReadReleaseManifest(request.release, request.rules, &text, &manifest);
  if (!refused.empty()) return Failure(io, "publish", refused + "; nothing published");
  if (request.dryRun) {
    for (const std::string& webRoot : request.webRoots) {
      // The roots are previewed in the given order, and the first failure ends the run without
      // looking at the rest.
      const int done = DryRun(request, webRoot, text, manifest, io);
      if (done != kExitOk) return done;
    }
    return kExitOk;
  }
  return Publish(request, text, manifest, io);
}

}  // namespace miren::tools
