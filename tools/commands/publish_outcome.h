// The steps publish and rollback share once the files are in the web root:
// the release goes live (kept in the history first), then the old files go,
// the history is trimmed and the outcome is reported in text or JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/command.h"
#include "tools/release/publish_session.h"
#include "tools/release/release_publish.h"

namespace miren::tools {

enum class DeleteMode {
  kNone,
  kGrace,  // files neither the new nor the previous live manifest lists
  kNow,    // files the new manifest does not list
};

struct PublishOutcome {
  bool dryRun = false;
  bool deleting = false;     // unlisted files were to be deleted
  bool liveAlready = false;  // the manifest was live and kept before
  std::vector<std::string> deleted;
  std::vector<std::string> deleteFailures;
  std::vector<std::int32_t> historyDeleted;
  std::vector<std::int32_t> kept;
};

// The unlisted files `mode` deletes after `plan` went live.
bool FindDeletions(const std::string& webRoot, const PublishPlan& plan, DeleteMode mode,
                   std::vector<std::string>* paths, std::string* error);

// Makes the listed files readable, keeps the release in the history and puts
// its manifest live (the last two skipped when it is live already). Returns
// the exit code: kExitOk, or a failure already reported.
int PutReleaseLive(std::string_view command, PublishSession& session, const PublishPlan& plan,
                   PublishOutcome* outcome, CommandIo& io);

// Deletes what `mode` asks for, trims the history to `keep` releases and
// reports; returns the exit code.
int FinishPublish(std::string_view command, PublishSession& session, const PublishPlan& plan,
                  DeleteMode mode, std::size_t keep, PublishOutcome* outcome, CommandIo& io);

// The closing lines (or the JSON summary) of a publish or a dry run.
void ReportPublish(const PublishPlan& plan, const PublishOutcome& outcome, CommandIo& io);

}  // namespace miren::tools
