// A small stand-alone fuzz driver: runs every seed file, then mutates seeds
// at random for a bounded time. Deterministic for a given --seed, so a
// finding can be replayed; under a sanitizer the failing input is saved.
// An input after which the process's peak memory passed --rss_limit_mb
// (1024 by default) is a finding too: a few bytes must never claim gigabytes.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size);
// Present when a sanitizer runtime is linked in.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

constexpr size_t kMaxInputSize = 1 << 16;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

const std::string* currentInput = nullptr;

// A sanitizer finding ends the process: keep the input that caused it.
void WriteCrashInput() {
  if (currentInput == nullptr) return;
  std::ofstream out("fuzz-crash-input", std::ios::binary | std::ios::trunc);
  out.write(currentInput->data(), static_cast<std::streamsize>(currentInput->size()));
  std::fprintf(stderr, "input written to fuzz-crash-input (%zu bytes)\n", currentInput->size());
}

long rssLimitMb = 1024;

long PeakMemoryMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

void Run(const std::string& input) {
  currentInput = &input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  if (const long peak = PeakMemoryMb(); peak > rssLimitMb) {
    std::fprintf(stderr, "memory limit of %ld MB passed: %ld MB at the peak\n", rssLimitMb, peak);
    WriteCrashInput();
    std::abort();
  }
  currentInput = nullptr;
}

std::string Mutate(const std::vector<std::string>& seeds, std::mt19937_64& rng) {
  auto pick = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); };
  std::string input = seeds[pick(seeds.size())];
  const int steps = 1 + static_cast<int>(pick(8));
  for (int step = 0; step < steps; ++step) {
    switch (pick(8)) {
      case 0:  // flip a bit
        if (!input.empty()) input[pick(input.size())] ^= static_cast<char>(1u << pick(8));
        break;
      case 1:  // set a byte to an interesting value
        if (!input.empty()) {
          static const char kBytes[] = {0, '\n', '\r', ' ', '\\', '/', ':', '.', '"', '\xff', '#'};
          input[pick(input.size())] = kBytes[pick(sizeof kBytes)];
        }
        break;
      case 2: {  // insert random bytes
        std::string bytes(1 + pick(16), '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        input.insert(pick(input.size() + 1), bytes);
        break;
      }
      case 3:  // delete a range
        if (!input.empty()) {
          const size_t at = pick(input.size());
          input.erase(at, 1 + pick(std::min<size_t>(64, input.size() - at)));
        }
        break;
      case 4:  // duplicate a range
        if (!input.empty()) {
          const size_t at = pick(input.size());
          const std::string part = input.substr(at, 1 + pick(64));
          input.insert(pick(input.size() + 1), part);
        }
        break;
      case 5: {  // splice in a piece of another seed
        const std::string& other = seeds[pick(seeds.size())];
        if (!other.empty()) {
          const size_t at = pick(other.size());
          input.insert(pick(input.size() + 1), other.substr(at, 1 + pick(128)));
        }
        break;
      }
      case 6:  // truncate
        input.resize(pick(input.size() + 1));
        break;
      default:  // overwrite with a 32-bit boundary value
        if (input.size() >= 4) {
          static const std::uint32_t kValues[] = {0,          1,          0x7fffffff, 0x80000000,
                                                  0xffffffff, 0xfffffff0, 10001,      65536};
          const std::uint32_t value = kValues[pick(std::size(kValues))];
          std::memcpy(&input[pick(input.size() - 3)], &value, 4);
        }
        break;
    }
  }
  if (input.size() > kMaxInputSize) input.resize(kMaxInputSize);
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  std::uint64_t seed = 1;
  std::vector<std::string> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--seconds=", 0) == 0) {
      seconds = std::atof(arg.c_str() + 10);
    } else if (arg.rfind("--rss_limit_mb=", 0) == 0) {
      rssLimitMb = std::atol(arg.c_str() + 15);
    } else if (arg.rfind("--seed=", 0) == 0) {
      seed = std::strtoull(arg.c_str() + 7, nullptr, 10);
    } else if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg)) {
        if (entry.is_regular_file()) seeds.push_back(ReadFile(entry.path()));
      }
    } else {
      seeds.push_back(ReadFile(arg));  // replay one input
    }
  }
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(WriteCrashInput);
  seeds.push_back(std::string());
  for (const std::string& input : seeds) Run(input);

  std::mt19937_64 rng(seed);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::uint64_t runs = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    for (int i = 0; i < 64; ++i, ++runs) {
      Run(Mutate(seeds, rng));
    }
  }
  std::printf("%zu seeds, %llu mutated inputs, no finding\n", seeds.size(),
              static_cast<unsigned long long>(runs));
  return 0;
}
