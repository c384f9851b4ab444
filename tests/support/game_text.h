// Text like game scripts and tables: words of a fixed vocabulary of a few
// thousand, common ones far more often than rare ones, with numbers. It
// compresses about as such files do, and a zstd dictionary trained on some
// of it helps compress the rest.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace miren::testing {

inline std::string GameText(std::size_t size, std::uint64_t seed) {
  auto step = [](std::uint64_t* state) {
    *state = *state * 6364136223846793005ull + 1442695040888963407ull;
    return *state >> 16;
  };
  static const std::vector<std::string> vocabulary = [&step] {
    std::uint64_t state = 99;
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) {
      std::string word;
      for (std::uint64_t c = 0, length = 2 + step(&state) % 9; c < length; ++c) {
        word.push_back(static_cast<char>('a' + step(&state) % 26));
      }
      words.push_back(word);
    }
    return words;
  }();
  std::uint64_t state = seed;
  std::string text;
  while (text.size() < size) {
    const std::uint64_t pick = step(&state);
    if (pick % 11 == 0) {
      text += std::to_string(pick % 10000);
    } else {
      const double u = static_cast<double>(pick % 1048576) / 1048576.0;
      const auto rank = static_cast<std::size_t>(std::exp(u * std::log(3000.0))) - 1;
      text += vocabulary[rank < vocabulary.size() ? rank : vocabulary.size() - 1];
    }
    text.push_back(pick % 13 == 0 ? '\n' : ' ');
  }
  text.resize(size);
  return text;
}

}  // namespace miren::testing
