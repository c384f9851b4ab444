#include "platform/system_info.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/native_folder.h"
#include "tools/output_text.h"
#include "tools/progress_bar.h"
#include "tools/publish_delta.h"
#include "tools/release_publish.h"

namespace miren::tools {
namespace {

constexpr char kUsage[] =
    "usage: patchtool publish RELEASE_DIR WEB_ROOT [--delete-unlisted] [--dry-run] [--no-delta]\n"
    "\n"
    "Copies the release that RELEASE_DIR/manifest.txt describes into WEB_ROOT, the\n"
    "folder a web server serves (or a mounted bucket), in the order clients need:\n"
    "every new or changed file first, each written beside its final name, checked\n"
    "against the manifest and renamed into place, then manifest.txt last, the same\n"
    "way. A client never sees a manifest naming a file that is not there yet.\n"
    "Files already served with the listed size and MD5 are not copied again.\n"
    "Before the manifest, every file of 256 KiB or more is cut into chunks for the\n"
    "chunk store (WEB_ROOT/delta-store), and the manifest gets a \"delta\" line per\n"
    "file naming its chunk index, so launchers fetch only the chunks they lack.\n"
    "\n"
    "  --delete-unlisted  once the new manifest is in place, delete the files it\n"
    "                     does not list (by default they stay, for clients still on\n"
    "                     the old release)\n"
    "  --dry-run          list what would be copied and deleted; change nothing\n"
    "  --no-delta         write no chunk store and no \"delta\" lines\n";

}  // namespace

int RunPublishCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  const std::vector<OptionRule> rules = {
      {"--delete-unlisted", false}, {"--dry-run", false}, {"--no-delta", false}};
  if (!ParseArguments(args, rules, &parsed, &error)) return UsageError(io, "publish", error);
  if (parsed.help) {
    io.out << kUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 2) {
    return UsageError(io, "publish", "give RELEASE_DIR and WEB_ROOT");
  }
  const std::string& release = parsed.positionals[0];
  const std::string& webRoot = parsed.positionals[1];
  const bool deleteUnlisted = parsed.Has("--delete-unlisted");
  const bool dryRun = parsed.Has("--dry-run");
  if (!CheckIsFolder(release, &error) || !CheckIsFolder(webRoot, &error)) {
    return Failure(io, "publish", error);
  }
  const unsigned threads = platform::ProcessorCount();
  PublishPlan plan;
  if (!PlanPublish(release, webRoot, threads, &plan, &error)) return Failure(io, "publish", error);

  if (dryRun) {
    for (const ManifestFile* file : plan.copies) {
      io.out << "would copy " << Printable(file->path) << " (" << FormatBytes(file->size) << ")\n";
    }
    io.out << "would then put manifest.txt (version " << plan.manifest.version << ") in place\n";
    std::vector<std::string> unlisted;
    if (!FindUnlistedFiles(webRoot, plan.manifest, &unlisted, &error)) {
      return Failure(io, "publish", error);
    }
    if (deleteUnlisted) {
      for (const std::string& path : unlisted) io.out << "would delete " << Printable(path) << "\n";
    }
    io.out << "dry run: " << CountOf(plan.copies.size(), "file") << " to copy ("
           << FormatBytes(plan.copyBytes) << "), " << plan.unchanged << " unchanged, "
           << CountOf(unlisted.size(), "unlisted file")
           << (deleteUnlisted ? " to delete" : " left in place") << "; nothing changed\n";
    return kExitOk;
  }

  io.out << "publishing version " << plan.manifest.version << " into " << webRoot << ": "
         << CountOf(plan.copies.size(), "file") << " to copy (" << FormatBytes(plan.copyBytes)
         << "), " << plan.unchanged << " unchanged" << std::endl;
  ProgressBar bar(io.err, io.progressOnTerminal, plan.copies.size(), plan.copyBytes);
  const bool copied = CopyPlannedFiles(
      plan, release, webRoot, threads,
      [&bar](std::size_t files, std::uint64_t bytes) { bar.Update(files, bytes); }, &error);
  bar.Finish();
  if (!copied) {
    return Failure(io, "publish", error + "; manifest.txt not published, clients see the old one");
  }
  DeltaPublish deltaPublish;
  if (!parsed.Has("--no-delta")) {
    if (!PublishDeltaStore(webRoot, plan.manifest, threads, &plan.manifestText, &deltaPublish,
                           &error)) {
      return Failure(io, "publish",
                     error + "; manifest.txt not published, clients see the old one");
    }
    io.out << DeltaSummary(deltaPublish.stats) << std::endl;
  }
  if (!PlaceManifest(plan, webRoot, &error)) {
    return Failure(io, "publish", error + "; clients see the old manifest");
  }
  io.out << "manifest.txt in place: version " << plan.manifest.version << ", "
         << CountOf(plan.manifest.files.size(), "file") << std::endl;
  if (!deleteUnlisted) return kExitOk;

  std::vector<std::string> unlisted;
  if (!FindUnlistedFiles(webRoot, plan.manifest, &unlisted, &error)) {
    return Failure(io, "publish", error + "; nothing deleted");
  }
  const std::vector<std::string> failures = DeleteFiles(webRoot, unlisted);
  for (const std::string& failure : failures) io.err << "patchtool publish: " << failure << "\n";
  io.out << "deleted " << CountOf(unlisted.size() - failures.size(), "unlisted file") << "\n";
  if (!failures.empty()) {
    return Failure(io, "publish",
                   "the release is published, but " + CountOf(failures.size(), "file") +
                       " could not be deleted");
  }
  return kExitOk;
}

}  // namespace miren::tools
