// Whether the standard streams are shown to a person.
#pragma once

namespace miren::platform {

enum class StandardStream { kOutput, kError };

// True when the stream is a terminal (not a file or a pipe), so that live
// progress lines make sense on it.
bool IsTerminal(StandardStream stream);

}  // namespace miren::platform
