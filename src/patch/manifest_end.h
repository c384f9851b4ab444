// The closing line of a manifest: "end N", where N counts its "file" lines.
// A reader that knows the line can tell a manifest cut in transit (or with
// lines dropped) from a whole one; a reader that does not ignores it, as it
// ignores every unknown keyword. A signed manifest's "signature" line is the
// only line that may follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace miren {

inline constexpr char kManifestCutError[] = "bad manifest: cut or altered";

// "end N\n".
std::string ManifestEndLine(std::size_t fileLines);

// True for a manifest without an "end" line, and for one whose only "end"
// line counts its "file" lines exactly and is followed by nothing but blank
// lines and at most one "signature" line. False with kManifestCutError
// otherwise.
bool CheckManifestEnd(std::string_view text, std::string* error);

// The same check, one line at a time (without its LF), for a text read as
// it arrives.
class ManifestEndCheck {
 public:
  void Line(std::string_view line);
  bool Holds() const;

 private:
  std::uint64_t fileLines_ = 0;
  std::uint64_t declared_ = 0;
  bool seenEnd_ = false;
  bool seenSignature_ = false;
  bool whole_ = true;
};

}  // namespace miren
