// The support log: what a run did and why it failed, for a player to send to
// support. Reporters are handed a Log and write whole lines; a Log never
// blocks its caller on the disk. A null Log writes nothing.
#pragma once

#include <string>
#include <string_view>

namespace miren {

class Log {
 public:
  virtual ~Log() = default;
  // One line without its line end; thread-safe, returns at once.
  virtual void Write(std::string_view line) = 0;
};

// Writes the line when there is a log.
inline void LogLine(Log* log, std::string_view line) {
  if (log != nullptr) log->Write(line);
}

}  // namespace miren
