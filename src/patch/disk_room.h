// Room on the game folder's volume before a download phase starts, so a
// player short of space is told at once instead of after an hour's download.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "patch/run_state.h"

namespace miren {

// The most the phase can add to the volume at any moment: each needed file's
// growth over the file it replaces, plus the files it replaces while their
// ".part" files are written beside them (the largest `threads` of them can
// be in flight at once), less what ".part" files already hold. A file built
// from local chunks still writes its whole ".part", so reuse saves no room.
std::uint64_t DiskRoomNeeded(const PatchRunContext& context, const std::vector<std::size_t>& needed,
                             std::int32_t threads);

// A size as the progress texts show it: "%.2f GB" from 2^30 bytes on, else "%.1f MB".
std::string FormatDiskSize(std::uint64_t bytes);

// False with "not enough disk space: need X, free Y" when the volume holds
// less than DiskRoomNeeded; true when it has room or cannot be asked.
bool CheckDiskRoom(const PatchRunContext& context, const std::vector<std::size_t>& needed,
                   std::int32_t threads, std::string* error);

}  // namespace miren
