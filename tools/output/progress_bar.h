// A one-line progress display for long operator commands: files, bytes and
// rate, redrawn in place on a terminal and silent anywhere else.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace miren::tools {

// "1.5 MiB", "812 B": binary units with one decimal above a KiB.
std::string FormatBytes(std::uint64_t bytes);

// The text of one progress line, at most 79 characters.
std::string FormatProgressLine(std::size_t filesDone, std::size_t filesTotal,
                               std::uint64_t bytesDone, std::uint64_t bytesTotal,
                               std::uint64_t elapsedMilliseconds);

class ProgressBar {
 public:
  ProgressBar(std::ostream& out, bool enabled, std::size_t filesTotal, std::uint64_t bytesTotal);

  void Update(std::size_t filesDone, std::uint64_t bytesDone);
  // Ends the line so later output starts on a fresh one.
  void Finish();

 private:
  std::ostream& out_;
  bool enabled_;
  bool drawn_ = false;
  std::size_t filesTotal_;
  std::uint64_t bytesTotal_;
  std::uint64_t startTick_;
};

}  // namespace miren::tools
