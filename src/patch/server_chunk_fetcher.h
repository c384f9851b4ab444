// Store objects of one file from the run's servers: each fetch goes to the
// file's current server and, when that one fails, on to the next, so a
// delta download survives a dead or broken server like a whole download.
#pragma once

#include <functional>
#include <memory>

#include "patch/delta/chunk_fetcher.h"
#include "patch/patch_servers.h"
#include "platform/http.h"

namespace miren {

// Over `session` (a download worker's, kept by the caller). A failure while
// `stopped` holds is not the server's and counts against none.
std::unique_ptr<delta::ChunkFetcher> ServerChunkFetcherOn(platform::InternetSession& session,
                                                          FileServers& file,
                                                          std::function<bool()> stopped);

// The factory of the delta's helper threads: each fetcher on a session of
// its own, opened with `options` (the run's cancel flag and rate budget).
delta::ChunkFetcherFactory ServerChunkFetchers(FileServers& file,
                                               const platform::InternetOptions& options,
                                               std::function<bool()> stopped);

}  // namespace miren
