#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/output/output_text.h"
#include "tools/release/installer_build.h"

namespace miren::tools {
namespace {

constexpr char kInstallerUsage[] =
    "usage: patchtool installer --launcher FILE --ini LAUNCHER_INI --out FILE\n"
    "           [--title TEXT] [--publisher TEXT] [--icon FILE]\n"
    "           [--sign-pkcs12 FILE [--sign-password-file FILE] [--timestamp-url URL]]\n"
    "\n"
    "Makes the installer players download: it puts the launcher and the release's\n"
    "launcher.ini (installed as launcher/launcher.ini, byte for byte) into a folder\n"
    "of the player's own, with a shortcut, and an uninstaller that removes what\n"
    "the launcher installed and nothing else. A Windows launcher gives a Windows\n"
    "installer (NSIS, Debian package nsis), a Linux launcher a Linux one (makeself,\n"
    "Debian package makeself).\n"
    "\n"
    "  --launcher FILE           the launcher program (Launcher.exe or Launcher)\n"
    "  --ini LAUNCHER_INI        the release's launcher.ini; it must have a [Patch] Url\n"
    "  --out FILE                the installer to write\n"
    "  --title TEXT              the name players see (default: [Launcher] ServerName)\n"
    "  --publisher TEXT          the publisher in Apps & features (default: the title)\n"
    "  --icon FILE               the icon (.ico or .png); a Windows installer takes the\n"
    "                            launcher's own by default (Debian package icoutils),\n"
    "                            a Linux one needs it\n"
    "  --sign-pkcs12 FILE        Authenticode-sign the Windows installer and its\n"
    "                            uninstaller with this certificate and key (.p12/.pfx;\n"
    "                            Debian package osslsigncode)\n"
    "  --sign-password-file FILE the file holding the certificate's password\n"
    "  --timestamp-url URL       an RFC 3161 time-stamping server for the signatures\n";

}  // namespace

int RunInstallerCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  const std::vector<OptionRule> rules = {
      {"--launcher"},     {"--ini"},  {"--out"},         {"--title"},
      {"--publisher"},    {"--icon"}, {"--sign-pkcs12"}, {"--sign-password-file"},
      {"--timestamp-url"}};
  if (!ParseArguments(args, rules, &parsed, &error)) return UsageError(io, "installer", error);
  if (parsed.help) {
    io.out << kInstallerUsage;
    return kExitOk;
  }
  if (!parsed.positionals.empty()) {
    return UsageError(io, "installer",
                      "unexpected argument \"" + Printable(parsed.positionals[0]) + "\"");
  }
  InstallerRequest request;
  request.launcher = parsed.Value("--launcher");
  request.ini = parsed.Value("--ini");
  request.out = parsed.Value("--out");
  request.title = parsed.Value("--title");
  request.publisher = parsed.Value("--publisher");
  request.icon = parsed.Value("--icon");
  request.warnings = [&io](const std::string& warning) {
    io.err << "warning: " << warning << "\n";
  };
  request.signPkcs12 = parsed.Value("--sign-pkcs12");
  request.signPasswordFile = parsed.Value("--sign-password-file");
  request.timestampUrl = parsed.Value("--timestamp-url");
  if (request.launcher.empty() || request.ini.empty() || request.out.empty()) {
    return UsageError(io, "installer", "give --launcher, --ini and --out");
  }
  if (request.signPkcs12.empty() &&
      (!request.signPasswordFile.empty() || !request.timestampUrl.empty())) {
    return UsageError(io, "installer",
                      "--sign-password-file and --timestamp-url go with --sign-pkcs12");
  }
  InstallerKind kind = InstallerKind::kWindows;
  if (!DetectInstallerKind(request.launcher, &kind, &error)) {
    return Failure(io, "installer", error);
  }
  if (kind == InstallerKind::kLinux && !request.signPkcs12.empty()) {
    return UsageError(io, "installer", "only a Windows installer is signed (--sign-pkcs12)");
  }
  if (!BuildInstaller(request, kind, &error)) return Failure(io, "installer", error);
  io.out << (kind == InstallerKind::kWindows ? "Windows" : "Linux") << " installer written to "
         << request.out << (request.signPkcs12.empty() ? "" : " (signed)") << "\n";
  return kExitOk;
}

}  // namespace miren::tools
