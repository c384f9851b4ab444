// Hands a web address to the desktop, so the user's default browser opens it.
#pragma once

#include <string>

namespace miren::platform {

// Starts the desktop's opener ("xdg-open") with the URL as its only argument:
// an argument vector, never a shell command line, so no character of the URL
// has a meaning to a shell. Does not wait for the browser. False when the
// opener could not be started.
bool OpenInBrowser(const std::string& url);

// Opens a local file (the support log) in the program the desktop chooses
// for it, through the same opener. False when it could not be started.
bool OpenFileOnDesktop(const std::string& path);

// Tests replace the opener by a program of their own (empty: "xdg-open").
void SetBrowserOpenerForTesting(const std::string& program);

}  // namespace miren::platform
