// Unpack over arbitrary bytes: no crash, no overread, and what comes back is
// either the input untouched or a content whose size the header declared.
// Inputs starting with 'S' or 'Z' are wrapped first (length field from the
// next 4 bytes, the rest scrambled as a packer would), so mutations reach the
// stored payload and the zstd frame behind the scrambler.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gamefiles/container_fixtures.h"
#include "gamefiles/packed_container.h"

namespace {

using miren::fuzz::Check;

std::uint32_t ReadLittleEndian32(const std::string& bytes, size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (input.size() >= 5 && (input[0] == 'S' || input[0] == 'Z')) {
    input = miren::testing::MakeContainer(input[0] == 'S' ? "QZT1" : "QZT2",
                                          ReadLittleEndian32(input, 1), input.substr(5));
  }
  std::vector<std::uint8_t> bytes(input.begin(), input.end());
  const bool container = bytes.size() >= miren::kContainerHeaderSize &&
                         miren::HasContainerMagic(bytes.data(), bytes.size());
  const bool ok = miren::Unpack(&bytes);
  if (!container) {
    Check(ok && bytes == std::vector<std::uint8_t>(input.begin(), input.end()));
  } else if (ok) {
    Check(bytes.size() == ReadLittleEndian32(input, 4));
  } else {
    Check(bytes.empty());
  }
  return 0;
}
