// Where a command writes its result: a file replaced whole, or standard
// output for "-". A folder, a device or a named pipe is refused, so a
// mistyped name never replaces a system file or hangs on a reader.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "tools/command.h"

namespace miren::tools {

inline bool IsStandardOutput(std::string_view path) { return path == "-"; }

// Empty when `path` can take the output, else why not.
std::string DescribeOutputProblem(const std::string& path);

// Writes `bytes` to `path` ("-": to io.out, unchanged). False with an error
// text when the path is refused or cannot be written.
bool WriteCommandOutput(CommandIo& io, const std::string& path, std::string_view bytes,
                        std::string* error);

// Where the command's closing line goes: the error stream when the output
// itself went to standard output.
inline std::ostream& SummaryStream(CommandIo& io, std::string_view path) {
  return IsStandardOutput(path) ? io.err : io.out;
}

}  // namespace miren::tools
