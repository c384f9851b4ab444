// Runs a program as if the system trusted a test authority: in a user and
// mount namespace of its own, where a CA bundle holding the system's
// authorities and the test one is bound over the system's bundle. Linux
// only; the namespace needs unprivileged user namespaces.
#pragma once

#include <string>
#include <vector>

#include "tests/support/files.h"

namespace miren::testing {

inline constexpr char kSystemCaBundle[] = "/etc/ssl/certs/ca-certificates.crt";

// Writes "bundle.pem" (the system's authorities and `authority`, a PEM
// file) into `folder` (ending in '/') and returns its path.
inline std::string WriteTrustingBundle(const std::string& folder, const std::string& authority) {
  WriteTestFile(folder, "bundle.pem", ReadTestFile(kSystemCaBundle) + ReadTestFile(authority));
  return folder + "bundle.pem";
}

// `argv` wrapped so that it runs where `bundle` is the system's bundle.
inline std::vector<std::string> TrustingArgv(const std::string& bundle,
                                             const std::vector<std::string>& argv) {
  std::vector<std::string> wrapped = {
      "/usr/bin/unshare",
      "--user",
      "--map-root-user",
      "--mount",
      "/bin/sh",
      "-c",
      std::string("mount --bind \"$0\" ") + kSystemCaBundle + " && exec \"$@\"",
      bundle};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

}  // namespace miren::testing
