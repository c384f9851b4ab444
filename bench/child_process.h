// What the benchmarks that run programs share: a child run with its output
// thrown away, its peak memory and processor time, and files of noise.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace miren::bench {

struct Child {
  bool ok = false;
  long maxRssKiB = 0;
  double cpuSeconds = 0;  // user + system, its waited-for children included
};

inline Child Run(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  Child child;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return child;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  child.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  child.maxRssKiB = usage.ru_maxrss;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  child.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return child;
}

// `size` bytes of noise from `seed`, its folders made.
inline void WriteNoise(const std::string& path, std::uint64_t size, std::uint64_t seed) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::vector<std::uint64_t> block(8192);
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::uint64_t left = size; left > 0;) {
    for (std::uint64_t& word : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    const size_t n = static_cast<size_t>(std::min<std::uint64_t>(left, block.size() * 8));
    std::fwrite(block.data(), 1, n, file);
    left -= n;
  }
  std::fclose(file);
}

}  // namespace miren::bench
