// The cipher reports misuse by throwing; the rest of the launcher knows only
// false and an error text. Every call into the cipher from the readers and
// writers of game files goes through CallCipher, so no exception leaves them.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace miren {

// Runs `call`; false with the cipher's own text when it threw.
template <typename Call>
bool CallCipher(Call&& call, std::string* error) {
  try {
    std::forward<Call>(call)();
    return true;
  } catch (const std::runtime_error& failure) {
    *error = failure.what();
    return false;
  }
}

}  // namespace miren
