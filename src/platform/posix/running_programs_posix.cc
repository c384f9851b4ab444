#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/files.h"
#include "platform/running_programs.h"

namespace miren::platform {
namespace {

// The program file of process `pid`, empty when it cannot be read.
std::string ProgramOf(const std::string& pid) {
  std::vector<char> buffer(4096);
  const std::string link = "/proc/" + pid + "/exe";
  const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<size_t>(length));
}

}  // namespace

std::vector<std::string> ProgramsRunningFrom(const std::string& folder) {
  std::vector<std::string> programs;
  std::vector<FolderEntry> entries;
  if (folder.empty() || !ListFolder("/proc", &entries)) return programs;
  const std::string self = std::to_string(getpid());
  const std::string parent = std::to_string(getppid());
  for (const FolderEntry& entry : entries) {
    if (entry.name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (entry.name == self || entry.name == parent) continue;
    const std::string program = ProgramOf(entry.name);
    if (program.size() > folder.size() && program.compare(0, folder.size(), folder) == 0) {
      programs.push_back(program);
    }
  }
  return programs;
}

}  // namespace miren::platform
