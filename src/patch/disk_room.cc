#include "patch/disk_room.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <queue>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/published_files.h"

namespace miren {
namespace {

std::uint64_t RegularFileSize(const std::string& path) {
  platform::FileAttributes attributes;
  if (!platform::GetFileAttributes(path, &attributes) || attributes.isFolder) return 0;
  return attributes.size;
}

}  // namespace

std::uint64_t DiskRoomNeeded(const PatchRunContext& context, const ManifestFileIndexes& needed,
                             std::int32_t threads) {
  std::uint64_t growth = 0;
  std::uint64_t parts = 0;
  // Only the largest files replaced while they download sit beside their
  // ".part": keep those few, not one size per needed file.
  const auto inFlight = static_cast<std::size_t>(std::max(threads, 1));
  std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> largest;
  for (const std::size_t index : needed) {
    const ManifestFile& entry = context.manifest.files[index];
    const std::string target = platform::NativePath(context.gameFolder, entry.path);
    const std::uint64_t old = RegularFileSize(target);
    if (entry.size > old) growth += entry.size - old;
    if (largest.size() < inFlight) {
      largest.push(old);
    } else if (old > largest.top()) {
      largest.pop();
      largest.push(old);
    }
    parts += RegularFileSize(target + kPartSuffix);
  }
  std::uint64_t beside = 0;
  for (; !largest.empty(); largest.pop()) beside += largest.top();
  const std::uint64_t total = growth + beside;
  return total > parts ? total - parts : 0;
}

std::string FormatDiskSize(std::uint64_t bytes) {
  constexpr double kMebibyte = 1048576.0;
  constexpr double kGibibyte = 1073741824.0;
  char text[64];
  if (static_cast<double>(bytes) >= kGibibyte) {
    std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(bytes) / kGibibyte);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / kMebibyte);
  }
  return text;
}

bool CheckDiskRoom(const PatchRunContext& context, const ManifestFileIndexes& needed,
                   std::int32_t threads, std::string* error) {
  std::uint64_t free = 0;
  if (!platform::FreeDiskBytes(context.gameFolder, &free)) return true;
  const std::uint64_t need = DiskRoomNeeded(context, needed, threads);
  if (need <= free) return true;
  *error = "not enough disk space: need " + FormatDiskSize(need) + ", free " + FormatDiskSize(free);
  return false;
}

}  // namespace miren
