// An example release for trying the toolkit and the launcher on one machine:
// game files in nested folders, the art for an image pack, and the two web
// documents the launcher's main window shows.
#pragma once

#include <cstdint>
#include <string>

namespace miren::tools {

struct DemoLayout {
  std::string release;  // the game files as the patch server publishes them
  std::string art;      // logos/, backgrounds/ and thumbs/ for `patchtool imagepack`
  std::string web;      // notice.json and club-war.json
};

struct DemoSummary {
  std::size_t files = 0;
  std::uint64_t bytes = 0;
};

// Writes the three folders (native paths, created when missing) and an empty
// release folder "Textures" for the image pack; the club-war
// start lies `clubWarInMinutes` after `nowUnixMilliseconds`. False with an
// error text naming the file that could not be written.
bool WriteDemoRelease(const DemoLayout& layout, std::int64_t nowUnixMilliseconds,
                      int clubWarInMinutes, DemoSummary* summary, std::string* error);

}  // namespace miren::tools
