/*
 * Takes a release whose files are already in the web root through the switch to its manifest, then
 * cleans up and reports. PutReleaseLive has to succeed first; FinishPublish then deletes what the
 * mode allows, trims the history and passes the result to ReportPublish. The plan is only read
 * here, while one PublishOutcome owned by the caller collects what both steps did. Deletion waits
 * until the new manifest is in place, so a failure before that point costs clients nothing they
 * still need.
 */
#include "tools/commands/publish_outcome.h"

#include "tools/commands/arguments.h"
#include "tools/output/json_writer.h"
#include "tools/output/output_text.h"
#include "tools/output/progress_bar.h"
#include "tools/release/release_history.h"

namespace miren::tools {
namespace {

void WriteVersions(JsonWriter& json, const char* key, const std::vector<std::int32_t>& versions) {
  json.Key(key).BeginArray();
  for (const std::int32_t version : versions) json.Number(version);
  json.EndArray();
}

void WritePaths(JsonWriter& json, const char* key, const std::vector<std::string>& paths) {
  json.Key(key).BeginArray();
  for (const std::string& path : paths) json.String(path);
  json.EndArray();
}

// The copy figures come from the plan, so in a dry run they tell what would be copied. "deleted"
// lists every path chosen for deletion, failed ones included; a reader has to take
// "delete_failures" into account to know what is really gone.
void WriteJsonReport(const PublishPlan& plan, const PublishOutcome& outcome, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Key("version").Number(plan.manifest.version);
  json.Key("dry_run").Bool(outcome.dryRun);
  json.Key("live_already").Bool(outcome.liveAlready);
  json.Key("files").Unsigned(plan.manifest.files.size());
  json.Key("copied").Unsigned(plan.copies.size());
  json.Key("copied_bytes").Unsigned(plan.copyBytes);
  json.Key("unchanged").Unsigned(plan.unchanged);
  WritePaths(json, "removes_added", plan.addedRemoves);
  WritePaths(json, "deleted", outcome.deleted);
  WritePaths(json, "delete_failures", outcome.deleteFailures);
  WriteVersions(json, "history_deleted", outcome.historyDeleted);
  WriteVersions(json, "kept_releases", outcome.kept);
  json.EndObject();
  json.Finish();
}

std::string VersionList(const std::vector<std::int32_t>& versions) {
  std::string list;
  for (const std::int32_t version : versions) {
    if (!list.empty()) list += ' ';
    list += std::to_string(version);
  }
  return list;
}

}  // namespace

bool FindDeletions(const std::string& webRoot, const PublishPlan& plan, DeleteMode mode,
                   std::vector<std::string>* paths, std::string* error) {
  // A file only the previous manifest lists survives a grace publish and goes in a later one, once
  // neither manifest names it. plan.live is consulted only when hadLive says there was one. kNone
  // is not handled here and would give the same list as kNow, so callers test for it first, as
  // FinishPublish does.
  std::vector<const PatchManifest*> listing = {&plan.manifest};
  if (mode == DeleteMode::kGrace && plan.hadLive) listing.push_back(&plan.live);
  return FindUnlistedFiles(webRoot, listing, paths, error);
}

int PutReleaseLive(std::string_view command, PublishSession& session, const PublishPlan& plan,
                   PublishOutcome* outcome, CommandIo& io) {
  std::string error;
  // Runs even when the manifest is live already, so publishing the same release again still gets
  // the file permissions put right.
  if (!MakeListedFilesReadable(session.webRoot(), plan.manifest, &error)) {
    return Failure(io, command, error + "; manifest.txt not published");
  }
  outcome->liveAlready = plan.noChange;
  if (plan.noChange) return kExitOk;
  // The record is kept before the switch. The other way round, a failure here would leave a live
  // release that no rollback could return to.
  if (!KeepRelease(session, plan.manifest, plan.manifestText, &error)) {
    return Failure(io, command, error + "; manifest.txt not published, clients see the old one");
  }
  if (!PlaceManifest(plan.manifestText, session, &error)) {
    return Failure(io, command, error + "; clients see the old manifest");
  }
  return kExitOk;
}

int FinishPublish(std::string_view command, PublishSession& session, const PublishPlan& plan,
                  DeleteMode mode, std::size_t keep, PublishOutcome* outcome, CommandIo& io) {
  const std::string& root = session.webRoot();
  if (mode != DeleteMode::kNone) {
    // Set before the search, so the report can tell "deleted 0" from a publish that was not asked
    // to delete.
    outcome->deleting = true;
    std::string error;
    if (!FindDeletions(root, plan, mode, &outcome->deleted, &error)) {
      return Failure(io, command, error + "; the release is live, nothing was deleted");
    }
    // Failures are collected and do not end the command: the history is still trimmed and the
    // report still printed.
    outcome->deleteFailures = DeleteFiles(root, outcome->deleted);
  }
  outcome->historyDeleted = TrimHistory(root, keep, plan.manifest.version);
  // Read after the trim, so the report names the releases that are really left.
  outcome->kept = KeptVersions(root);
  ReportPublish(plan, *outcome, io);
  // These lines go to the error stream, which leaves a JSON document on the output stream intact.
  for (const std::string& failure : outcome->deleteFailures) {
    io.err << "patchtool " << command << ": " << failure << "\n";
  }
  if (outcome->deleteFailures.empty()) return kExitOk;
  io.err << "patchtool " << command << ": the release is live, but "
         << CountOf(outcome->deleteFailures.size(), "file") << " could not be deleted\n";
  // The exit code is a failure although clients already see the new release; the message above
  // says so, to keep a script's operator from assuming the publish was undone.
  return kExitFailed;
}

void ReportPublish(const PublishPlan& plan, const PublishOutcome& outcome, CommandIo& io) {
  if (io.json) {
    WriteJsonReport(plan, outcome, io.out);
    return;
  }
  std::ostream& out = io.out;
  if (outcome.dryRun) {
    out << "dry run: " << CountOf(plan.copies.size(), "file") << " to copy ("
        << FormatBytes(plan.copyBytes) << "), " << plan.unchanged << " unchanged, ";
    if (!plan.addedRemoves.empty()) {
      out << CountOf(plan.addedRemoves.size(), "remove line") << " to add, ";
    }
    // In a dry run `deleted` holds candidates only, and `deleting` decides whether they are
    // announced as going or as staying.
    out << CountOf(outcome.deleted.size(), "unlisted file")
        << (outcome.deleting ? " to delete" : " left in place") << "; nothing changed\n";
    return;
  }
  if (outcome.liveAlready) {
    out << "version " << plan.manifest.version << " is live already with this manifest\n";
  } else {
    out << "manifest.txt in place: version " << plan.manifest.version << ", "
        << CountOf(plan.manifest.files.size(), "file") << ", "
        << CountOf(plan.addedRemoves.size(), "remove line") << " added for files the release "
        << "no longer has\n";
  }
  if (outcome.deleting) {
    // `deleted` still contains the paths that failed, so they are subtracted: 7 chosen with 2
    // failures prints a count of 5.
    out << "deleted "
        << CountOf(outcome.deleted.size() - outcome.deleteFailures.size(), "unlisted file") << "\n";
  }
  out << "releases kept for rollback: " << VersionList(outcome.kept);
  if (!outcome.historyDeleted.empty()) {
    out << " (deleted the record of " << VersionList(outcome.historyDeleted) << ")";
  }
  out << "\n";
}

}  // namespace miren::tools
