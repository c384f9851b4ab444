// The writers of the game folder's state files, shared by the tests of
// every target.
#pragma once

#include <string>

#include "patch/local_state.h"

namespace miren::state_file_testing {

// The three writers, each with what it puts in its file.
struct StateWriter {
  const char* file;  // under launcher/
  void (*write)(const std::string& gameFolder);
  const char* written;
};

inline const StateWriter kStateWriters[] = {
    {"filecache.txt",
     [](const std::string& game) {
       ManifestFile file;
       file.path = "x";
       FileCacheEntry entry;
       entry.size = 1;
       entry.lastWriteTime = 2;
       entry.md5 = "abc";
       SaveFileCache(game, {file}, FileCache{{"x", entry}});
     },
     "abc 1 2 x\r\n"},
    {"version.txt", [](const std::string& game) { WriteLocalVersion(game, 123456); }, "123456\r\n"},
    {"pruned.txt", [](const std::string& game) { WritePrunedVersion(game, 123456); }, "123456\r\n"},
};

}  // namespace miren::state_file_testing
