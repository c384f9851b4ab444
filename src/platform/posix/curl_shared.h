// What every libcurl request of the process shares, whichever worker's
// session it belongs to: TLS sessions (so a worker's first connection
// resumes the one the manifest fetch made), resolved names, and the
// system's certificate store, loaded once.
#pragma once

#include <curl/curl.h>

#include <string>

namespace miren::platform {

// Joins `easy` to the process-wide share and sets where its certificates
// are checked against: `extraCaFile` alone when it is not empty, otherwise
// the system's authorities.
void UseProcessTls(CURL* easy, const std::string& extraCaFile);

}  // namespace miren::platform
