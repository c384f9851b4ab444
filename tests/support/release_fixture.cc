#include "tests/support/release_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/file_digest.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::testing {

std::string Md5Hex(std::string_view data) {
  ScopedTempDir scratch;
  WriteTestFile(scratch.path(), "data", data);
  return platform::ComputeFileMd5(scratch.Native("data"));
}

std::string ManifestText(std::int32_t version, const std::vector<ReleaseFile>& files) {
  std::string text = "version " + std::to_string(version) + "\n";
  for (const ReleaseFile& file : files) {
    text += "file " + Md5Hex(file.contents) + " " + std::to_string(file.contents.size()) + " " +
            file.path + "\n";
  }
  return text;
}

std::string WriteRelease(const std::string& serverRoot, std::int32_t version,
                         const std::vector<ReleaseFile>& files) {
  std::string text = "version " + std::to_string(version) + "\n";
  for (const ReleaseFile& file : files) {
    WriteTestFile(serverRoot, file.path, file.contents);
    std::string native = serverRoot;
    for (char c : file.path) native.push_back(c == '\\' ? '/' : c);
    text += "file " + platform::ComputeFileMd5(native) + " " +
            std::to_string(file.contents.size()) + " " + file.path + "\n";
  }
  WriteTestFile(serverRoot, "manifest.txt", text);
  return text;
}

std::vector<ReleaseFile> GeneratedFiles(int count, const std::vector<std::size_t>& sizes,
                                        std::uint32_t seed) {
  std::vector<ReleaseFile> files;
  files.reserve(static_cast<size_t>(count));
  std::uint32_t state = seed;
  for (int i = 0; i < count; ++i) {
    ReleaseFile file;
    file.path = "data\\" + std::to_string(i) + ".bin";
    file.contents.resize(sizes[static_cast<size_t>(i) % sizes.size()]);
    for (char& c : file.contents) {
      state = state * 1664525u + 1013904223u;  // a small LCG is enough for test data
      c = static_cast<char>(state >> 24);
    }
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace miren::testing
