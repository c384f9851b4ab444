// MD5 digests of many files at once, one worker per processor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/release/release_scan.h"

namespace miren::tools {

// Called on the calling thread about ten times a second and once at the end.
using HashProgress = std::function<void(std::size_t filesDone, std::uint64_t bytesDone)>;

// Fills `digests` (one lower-case MD5 per file, in the order of `files`)
// using `threads` workers. False with an error text naming the first file
// that cannot be read or whose size changed since the scan.
bool HashFiles(const std::vector<ReleaseFile>& files, unsigned threads,
               const HashProgress& progress, std::vector<std::string>* digests, std::string* error);

}  // namespace miren::tools
