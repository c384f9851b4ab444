// CIniDocument::Load over arbitrary bytes, in each of the forms a settings
// file can take. The first byte chooses the form: 'E' encrypts the rest with
// the key of the version in the second byte, 'S' packs the rest into a stored
// container, 'C' packs an encrypted file; anything else is written as is
// (plain text, or a container or encrypted file made by the mutations).
// Every loaded document must hold clean lines and survive Save and Load.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gamefiles/container_fixtures.h"
#include "gamefiles/ini_document.h"
#include "gamefiles/text_file_fixtures.h"

namespace {

using miren::fuzz::Check;

std::string Form(const std::string& input) {
  if (input.size() < 2) return input;
  const int version = static_cast<unsigned char>(input[1]) % 5 + 1;
  switch (input[0]) {
    case 'E':
      return miren::testing::MakeEncryptedTextFile(version, input.substr(2));
    case 'S':
      return miren::testing::MakeStoredContainer(input.substr(1));
    case 'C':
      return miren::testing::MakeStoredContainer(
          miren::testing::MakeEncryptedTextFile(version, input.substr(2)));
    default:
      return input;
  }
}

// Plain text that begins with a container's magic reads as a container.
bool LooksPacked(const std::vector<std::string>& lines) {
  return !lines.empty() && (lines[0].rfind("QZT1", 0) == 0 || lines[0].rfind("QZT2", 0) == 0);
}

// Lines that a save and a reload give back unchanged: no empty line (a zero
// byte first in a line reads as one) and none near the reader's limit
// (padding could be cut off it).
bool RoundTrips(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.empty() || line.size() > 4000) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const miren::fuzz::ScratchFolder folder("ini");
  const std::string path = folder.File("fuzz.ini");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string contents = Form(std::string(reinterpret_cast<const char*>(data), size));
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  }
  miren::CIniDocument document;
  if (!document.Load(path, {})) {
    Check(document.lines().empty());
    Check(!document.Save());
    return 0;
  }
  for (const std::string& line : document.lines()) {
    Check(line.size() <= 4095);
    Check(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
  }
  document.GetInt("Launcher", "Url", 3);
  document.SetString("Patch", "Base", "value");
  Check(document.GetString("Patch", "Base", "") == "value");

  const std::vector<std::string> lines = document.lines();
  const bool encrypted = document.encrypted();
  Check(document.Save());
  if (!encrypted && LooksPacked(lines)) return 0;
  miren::CIniDocument reloaded;
  Check(reloaded.Load(path, {}));
  Check(reloaded.encrypted() == encrypted);
  if (RoundTrips(lines)) Check(reloaded.lines() == lines);
  return 0;
}
