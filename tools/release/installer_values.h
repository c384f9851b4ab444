// The operator's values an installer is made of, read from the release's
// launcher.ini with the launcher's own INI reader, and the quoting that puts
// them safely into the NSIS script and the shell scripts.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace miren::tools {

struct InstallerValues {
  std::string title;      // shown to the player: shortcuts, "Apps & features"
  std::string fileTitle;  // the title as a file and folder name
  std::string appId;      // the Linux desktop entry's and icon's name
  std::string publisher;
  std::string version;         // as the operator writes it
  std::string numericVersion;  // "1.2.3.0", for a version resource
};

// Reads `iniPath`, which must have a [Patch] Url. The title is `title` when
// given, else [Launcher] ServerName, else the built-in default title; the
// publisher is `publisher` when given, else the title; the version is
// [Launcher] Version, else the built-in default. False with an error text
// for a file that cannot be read, one without a patch URL, or a title or
// publisher holding a control character.
bool ReadInstallerValues(const std::string& iniPath, const std::string& title,
                         const std::string& publisher, InstallerValues* values, std::string* error);

// The title with the characters Windows refuses in a file name ("<>:\"/\\|?*"
// and control characters) as '_' and without trailing dots and blanks;
// "Launcher" when nothing is left.
std::string FileTitleOf(std::string_view title);

// Lower-case ASCII letters and digits of the title, runs of anything else as
// one '-'; "launcher" when nothing is left.
std::string DesktopIdOf(std::string_view title);

// The first four dot-separated numbers of a version text (missing ones 0,
// each at most 65535), as a version resource takes them.
std::string NumericVersionOf(std::string_view version);

// The text inside a double-quoted NSIS string: "$" as "$$", quotes and
// backquotes escaped.
std::string NsisQuoted(std::string_view text);

// The text as one single-quoted shell word.
std::string ShellQuoted(std::string_view text);

// Replaces every {{NAME}} of `text` with its value. False with an error
// naming the first placeholder that has no value.
bool FillTemplate(std::string_view text, const std::map<std::string, std::string>& values,
                  std::string* filled, std::string* error);

}  // namespace miren::tools
