// UTF-8 ↔ UTF-16 at the Win32 boundary. Every path and text of the system is
// UTF-8; the wide (W) functions take UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace miren::platform {

// Invalid UTF-8 turns into U+FFFD, as MultiByteToWideChar does it.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The wide form of a native path for the file functions: '/' becomes '\', and
// a path too long for the classic limit is made absolute and given the "\\?\"
// prefix (its "\\?\UNC\" form for a share), which lifts the limit.
std::wstring WidePath(const std::string& path);

// The text of a Win32 error number, for messages (no trailing newline).
}  // namespace miren::platform
