// ParseManifest over arbitrary bytes: no crash, and every stored path keeps
// the invariants that stop it from leaving the game folder.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "patch/manifest.h"

namespace {

using miren::fuzz::Check;

void CheckPath(const std::string& path) {
  Check(!path.empty());
  Check(path.front() != '\\');
  Check(path.find('/') == std::string::npos);
  Check(path.find(':') == std::string::npos);
  Check(path.find('\0') == std::string::npos);
  Check(("\\" + path + "\\").find("\\..\\") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  miren::PatchManifest manifest;
  miren::ParseManifest(std::string_view(reinterpret_cast<const char*>(data), size), &manifest);
  for (const miren::ManifestFile& file : manifest.files) {
    CheckPath(file.path);
    Check(file.md5.size() == 32);
    for (char c : file.md5) Check(c < 'A' || c > 'Z');
  }
  for (const std::string& path : manifest.removeList) CheckPath(path);
  for (const std::string& path : manifest.pruneList) {
    CheckPath(path);
    Check(path != "." && ("\\" + path + "\\").find("\\.\\") == std::string::npos);
  }
  return 0;
}
