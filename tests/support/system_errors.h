// The error numbers of the target's HTTP stack that failure messages carry
// ("cannot open <url> (error <number>)"): libcurl's on Linux, WinINet's on
// Windows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/http.h"

namespace miren::testing {

#ifdef _WIN32
inline constexpr std::uint32_t kRefusedConnectionError = 12029;  // ERROR_INTERNET_CANNOT_CONNECT
inline constexpr std::uint32_t kUnsupportedSchemeError = 12006;  // ..._UNRECOGNIZED_SCHEME
inline constexpr std::uint32_t kTimedOutError = 12002;           // ERROR_INTERNET_TIMEOUT
#else
inline constexpr std::uint32_t kRefusedConnectionError = 7;  // CURLE_COULDNT_CONNECT
inline constexpr std::uint32_t kUnsupportedSchemeError = 1;  // CURLE_UNSUPPORTED_PROTOCOL
inline constexpr std::uint32_t kTimedOutError = 28;          // CURLE_OPERATION_TIMEDOUT
#endif

// What follows the number in "(error <number>...)": the system's words for
// it on Windows, nothing after libcurl's numbers.
inline std::string ErrorWordsSuffix(std::uint32_t error) {
  const std::string words = platform::HttpErrorWords(error);
  return words.empty() ? "" : ": " + words;
}

}  // namespace miren::testing
