// The system's own words for why a call failed, for one-line error messages
// such as "cannot read nosuch.txt: No such file or directory".
#pragma once

#include <string>

namespace miren::platform {

// The reason of the latest failed file or folder call of this thread.
std::string LastSystemErrorText();

// The system's words for an error code of its own (errno, or a Windows error).
std::string SystemErrorText(unsigned long code);

}  // namespace miren::platform
