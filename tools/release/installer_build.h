// Builds the launcher's installer with the packagers Debian ships: NSIS
// (makensis) for a Windows launcher, makeself for a Linux one, from the
// templates under packaging/, and signs a Windows one with osslsigncode.
#pragma once

#include <string>

namespace miren::tools {

enum class InstallerKind { kWindows, kLinux };

struct InstallerRequest {
  std::string launcher;  // the launcher program to install
  std::string ini;       // the operator's launcher.ini, installed byte for byte
  std::string out;       // where the installer goes
  std::string title;     // empty: from the ini
  std::string publisher;
  std::string icon;  // .ico or .png; empty: the launcher's own (Windows only)
  std::string signPkcs12;
  std::string signPasswordFile;
  std::string timestampUrl;
};

// What kind of installer the launcher program needs: a 64-bit Windows
// program gives a Windows one, a Linux (ELF) program a Linux one.
bool DetectInstallerKind(const std::string& launcher, InstallerKind* kind, std::string* error);

// Writes the installer to `request.out` (replacing a file there only once
// the new one is whole). On false nothing is left at `out` and *error says
// why, naming the Debian package of a tool that is missing.
bool BuildInstaller(const InstallerRequest& request, InstallerKind kind, std::string* error);

}  // namespace miren::tools
