// Whether the standard streams are shown to a person.
#pragma once

#include <string_view>

namespace miren::platform {

enum class StandardStream { kOutput, kError };

// True when the stream is a terminal (not a file or a pipe), so that live
// progress lines make sense on it.
bool IsTerminal(StandardStream stream);

// Writes the text to standard error as it is, unbuffered.
void WriteToStandardError(std::string_view text);

// From now on bytes written to standard output reach it unchanged (no line
// end translation), so a binary file can be written there.
void UseBinaryStandardOutput();

}  // namespace miren::platform
