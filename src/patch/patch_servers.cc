/*
 * Splits a mirror list into URLs and tracks how each server fares, both for one file and for the
 * whole run. FileServers holds the failures of one file and passes each result on to the shared
 * PatchServers, which counts failures in a row. Current consults both, so a server is passed over
 * once either has ruled it out. One server number indexes urls_, health_ and failed_ alike.
 */
#include "patch/patch_servers.h"

#include <utility>

#include "common/text.h"
#include "common/url_policy.h"

namespace miren {

std::vector<std::string> ParseMirrorList(std::string_view value) {
  std::vector<std::string> mirrors;
  std::size_t i = 0;
  while (i < value.size()) {
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
    while (i < value.size() && separator(value[i])) ++i;
    const std::size_t start = i;
    while (i < value.size() && !separator(value[i])) ++i;
    std::string url(TrimSpace(value.substr(start, i - start)));
    // A separator at the end of the value leaves an empty last piece, dropped here.
    if (!url.empty() && IsWebUrl(url)) mirrors.push_back(std::move(url));
  }
  return mirrors;
}

PatchServers::PatchServers(std::vector<std::string> baseUrls) {
  for (std::string& url : baseUrls) {
    if (!url.empty()) urls_.push_back(std::move(url));
  }
  // Sized after the empty URLs are dropped, so both vectors share their indexes.
  health_.resize(urls_.size());
}

void PatchServers::Succeeded(std::size_t server) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Ends the streak only: a server already left stays left.
  health_[server].failuresInRow = 0;
}

void PatchServers::Failed(std::size_t server, const Failure& failure) {
  std::lock_guard<std::mutex> lock(mutex_);
  Health& health = health_[server];
  if (urls_.size() > 1 && ++health.failuresInRow >= kServerFailuresToLeave && !health.left) {
    health.left = failure;
  }
}

std::optional<Failure> PatchServers::LeftFor(std::size_t server) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return health_[server].left;
}

FileServers::FileServers(PatchServers& servers) : servers_(servers), failed_(servers.size()) {}

bool FileServers::Current(std::size_t* server) {
  // Held while LeftFor takes the PatchServers mutex, so the lock order is file first, then
  // servers.
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::size_t i = 0; i < failed_.size(); ++i) {
    if (!failed_[i] && !servers_.LeftFor(i)) {
      *server = i;
      return true;
    }
  }
  return false;
}

void FileServers::Succeeded(std::size_t server) { servers_.Succeeded(server); }

void FileServers::Failed(std::size_t server, const Failure& failure) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Several chunk threads may fail on the same server; the first reason is kept.
    if (!failed_[server]) failed_[server] = failure;
  }
  servers_.Failed(server, failure);
}

Failure FileServers::FirstFailure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::size_t i = 0; i < failed_.size(); ++i) {
    if (failed_[i]) return *failed_[i];
    if (std::optional<Failure> left = servers_.LeftFor(i)) return *left;
  }
  return {FailureKind::kOther, "no patch server"};
}

}  // namespace miren
