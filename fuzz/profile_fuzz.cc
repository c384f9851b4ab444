// The profile functions over arbitrary settings files: after a write the key
// reads back as written, other keys read as before, and writing the same
// value again changes nothing.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_support.h"
#include "gamefiles/profile.h"

namespace {

using miren::fuzz::Check;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const miren::fuzz::ScratchFolder folder("profile");
  if (size < 2) return 0;
  constexpr const char* kSections[] = {"PERF", "perf", "Other"};
  constexpr const char* kKeys[] = {"MaxFps", "HARDWAREVP", "x"};
  const char* section = kSections[data[0] % 3];
  const char* key = kKeys[(data[0] / 3) % 3];
  const char* otherKey = kKeys[((data[0] / 3) + 1) % 3];
  const std::uint32_t value = data[1];
  const std::string path = folder.File("perf.ini");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
  }
  using miren::GetPrivateProfileInt;
  const std::uint32_t otherBefore = GetPrivateProfileInt(section, otherKey, 7, path);

  Check(miren::WritePrivateProfileString(section, key, std::to_string(value), path));
  Check(GetPrivateProfileInt(section, key, 7, path) == value);
  Check(GetPrivateProfileInt(section, otherKey, 7, path) == otherBefore);

  const std::string once = ReadAll(path);
  Check(miren::WritePrivateProfileString(section, key, std::to_string(value), path));
  Check(ReadAll(path) == once);
  return 0;
}
