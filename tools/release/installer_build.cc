/*
 * Builds a Windows or a Linux installer around a launcher and its ini file by filling script
 * templates and running outside packaging tools. DetectInstallerKind tells the kind from the
 * launcher's first bytes; BuildInstaller reads the values, checks the signing files and makes a
 * temporary work folder, in which one of the two builders does everything. The finished installer
 * is copied out as the last step, so a failed build leaves an existing one at the output path
 * alone. Functions return false with a text in *error, and callers pass it on.
 */
#include "tools/release/installer_build.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "platform/file_copy.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "platform/tool_process.h"
#include "tools/output/output_text.h"
#include "tools/release/installer_values.h"
#include "tools/release/packaging_templates.h"

namespace miren::tools {
namespace {

// Goes in front of the NSIS script, so that titles with letters beyond ASCII are read as UTF-8.
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
// Edge lengths in pixels; each gives one square icons/N.png in the payload.
constexpr int kLinuxIconSizes[] = {48, 128, 256};

// Deletes a folder tree; links inside are removed, never followed.
void RemoveTree(const std::string& folder) {
  // `folder` comes without a final separator, since one is added before each name. A folder that
  // cannot be listed is treated as empty.
  std::vector<platform::FolderEntry> entries;
  if (platform::ListFolder(folder, &entries)) {
    for (const platform::FolderEntry& entry : entries) {
      const std::string path = folder + platform::kNativeSeparator + entry.name;
      if (entry.attributes.isFolder && !entry.attributes.isReparsePoint) {
        RemoveTree(path);
      } else {
        platform::DeleteFile(path);
      }
    }
  }
  // Comes last, when the contents are gone. Failures are not reported: this is only cleaning up.
  platform::RemoveFolder(folder);
}

// The folder the packagers work in, removed with everything in it.
class WorkFolder {
 public:
  // An empty path means that no folder could be made; BuildInstaller checks for it before any
  // work.
  WorkFolder() : path_(platform::MakeTempFolder("patchtool-installer-")) {}
  ~WorkFolder() {
    // RemoveTree adds its own separators, so the final one is cut off: "/tmp/x/" is passed as
    // "/tmp/x".
    if (!path_.empty()) RemoveTree(path_.substr(0, path_.size() - 1));
  }
  // A copy would delete the folder while the other object still uses it.
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::string& path() const { return path_; }  // ends in the separator

 private:
  std::string path_;
};

// Runs a packaging tool; a missing one is named with its Debian package.
bool RunPackagingTool(const std::vector<std::string>& argv, const std::string& folder,
                      const char* package, std::string* output, std::string* error) {
  // `folder` is the tool's working folder, which is why paths given by the operator are made
  // absolute before they get here.
  const platform::ToolRun run = platform::RunTool(argv, folder);
  if (!run.started) {
    *error = run.notFound ? argv[0] + " is not installed: install the Debian package " + package
                          : "cannot start " + argv[0];
    return false;
  }
  // Handed over before the exit code is looked at, so a caller gets the output of a failed run
  // too. Null means that the caller does not want it.
  if (output != nullptr) *output = run.output;
  if (run.exitCode != 0) {
    *error = argv[0] + " failed (exit " + std::to_string(run.exitCode) + ")";
    // What the tool printed goes into the error, as the exit code alone seldom tells what went
    // wrong.
    if (!run.output.empty()) *error += ":\n" + run.output;
    return false;
  }
  return true;
}

// A path the tools can use from any folder they change into.
std::string AbsolutePath(const std::string& path) {
  // A leading slash or a drive colon in second place counts as absolute. An empty path stays empty
  // and does not become the current folder: SignScript passes one when no password file is given.
  if (path.empty() || path.front() == '/' || (path.size() > 1 && path[1] == ':')) return path;
  return platform::GetCurrentFolder() + platform::kNativeSeparator + path;
}

// `what` is the word the message uses for the file, as in "the icon x is not a file". Folders and
// special files are refused.
bool CheckRegularFile(const std::string& path, const char* what, std::string* error) {
  platform::FileAttributes attributes;
  if (!platform::GetFileAttributes(path, &attributes)) {
    *error = CannotRead(path);
    return false;
  }
  if (attributes.isFolder || attributes.isSpecial) {
    *error = std::string("the ") + what + " " + path + " is not a file";
    return false;
  }
  return true;
}

bool WriteFile(const std::string& path, std::string_view contents, std::string* error) {
  return platform::WriteNewFile(path, contents, error);
}

bool FillPackagingTemplate(const char* name, const std::map<std::string, std::string>& values,
                           std::string* filled, std::string* error) {
  // FillTemplate's error does not reach the operator bare: the template's name is put in front, as
  // in "packaging/linux/setup.sh: ".
  if (FillTemplate(PackagingTemplate(name), values, filled, error)) return true;
  *error = std::string("packaging/") + name + ": " + *error;
  return false;
}

// Copies the finished installer next to `out` and renames it into place.
bool PlaceInstaller(const std::string& built, const std::string& out, std::string* error) {
  // Beside `out` and so in the same folder, which lets the last step be a rename: whoever opens
  // `out` finds the old installer or the whole new one, never half of it.
  const std::string partial = out + ".partial";
  // An earlier run that was cut short may have left one.
  platform::DeleteFile(partial);
  if (!platform::CopyToNewFile(built, partial, nullptr, error)) return false;
  if (!platform::MoveFileReplacing(partial, out)) {
    platform::DeleteFile(partial);
    *error = CannotWrite(out);
    return false;
  }
  return true;
}

// The script makensis runs on the installer and on the uninstaller: the
// signer of packaging/windows/sign-file with the operator's settings. It
// names the password file; the password itself is only ever read by
// osslsigncode.
std::string SignScript(const InstallerRequest& request, const InstallerValues& values) {
  // The settings become exported shell variables ahead of the template's text, which therefore has
  // to come last. Each value is shell-quoted, so spaces and quotes in a path or title do not break
  // the script.
  std::string script = "#!/bin/sh\n";
  script += "MIREN_SIGN_PKCS12=" + ShellQuoted(AbsolutePath(request.signPkcs12)) + "\n";
  script +=
      "MIREN_SIGN_PASSWORD_FILE=" + ShellQuoted(AbsolutePath(request.signPasswordFile)) + "\n";
  script += "MIREN_SIGN_TIMESTAMP_URL=" + ShellQuoted(request.timestampUrl) + "\n";
  script += "MIREN_SIGN_NAME=" + ShellQuoted(values.title) + "\n";
  script +=
      "export MIREN_SIGN_PKCS12 MIREN_SIGN_PASSWORD_FILE MIREN_SIGN_TIMESTAMP_URL "
      "MIREN_SIGN_NAME\n";
  return script + std::string(PackagingTemplate("windows/sign-file"));
}

// The icon file of the installer: the operator's, or the launcher's own
// icon taken out of its resources.
bool WindowsIcon(const InstallerRequest& request, const std::string& work, std::string* icon,
                 std::string* error) {
  if (!request.icon.empty()) {
    *icon = AbsolutePath(request.icon);
    // Checked under the path the operator typed, so that the message shows that one and not the
    // absolute form.
    return CheckRegularFile(request.icon, "icon", error);
  }
  // wrestool writes what it extracts into a folder of its own, so any .ico found there came from
  // the launcher.
  const std::string folder = work + "icon";
  platform::CreateFolder(folder);
  if (!RunPackagingTool(
          {"wrestool", "-x", "-t", "14", "-o", folder, AbsolutePath(request.launcher)}, work,
          "icoutils", nullptr, error)) {
    return false;
  }
  std::vector<platform::FolderEntry> entries;
  // The result is not needed: without a listing there are no entries, and the search ends in the
  // "holds no icon" error.
  platform::ListFolder(folder, &entries);
  for (const platform::FolderEntry& entry : entries) {
    if (entry.name.ends_with(".ico")) {
      *icon = folder + platform::kNativeSeparator + entry.name;
      return true;
    }
  }
  *error = request.launcher + " holds no icon: give one with --icon FILE";
  return false;
}

bool BuildWindowsInstaller(const InstallerRequest& request, const InstallerValues& values,
                           const std::string& work, std::string* error) {
  std::string icon;
  if (!WindowsIcon(request, work, &icon, error)) return false;
  platform::FileAttributes launcher;
  platform::FileAttributes ini;
  platform::GetFileAttributes(request.launcher, &launcher);
  platform::GetFileAttributes(request.ini, &ini);
  // Rounded up to whole KB: 2049 bytes give (2049 + 1023) / 1024 = 3.
  const std::uint64_t sizeKb = (launcher.size + ini.size + 1023) / 1024;

  const std::string built = work + "setup.exe";
  // Without a certificate the template's SIGN place gets an NSIS comment, which does nothing.
  std::string sign = "; not signed";
  if (!request.signPkcs12.empty()) {
    const std::string script = work + "sign";
    if (!WriteFile(script, SignScript(request, values), error)) return false;
    // Quoted twice, for two readers: ShellQuoted for the shell that runs the command, NsisQuoted
    // around the whole for the NSIS string. makensis puts the path of the file to sign in place of
    // %1. Running the script through sh means it needs no execute permission.
    const std::string command = NsisQuoted("sh " + ShellQuoted(script) + " '%1'");
    sign = "!finalize \"" + command + "\"\n!uninstfinalize \"" + command + "\"";
  }
  // Values that land inside NSIS strings pass through NsisQuoted. SIGN is left as it is because it
  // is already script text, and quoting it again would spoil its lines.
  const std::map<std::string, std::string> fills = {
      {"TITLE", NsisQuoted(values.title)},
      {"FILE_TITLE", NsisQuoted(values.fileTitle)},
      {"ID", NsisQuoted(values.fileTitle)},
      {"PUBLISHER", NsisQuoted(values.publisher)},
      {"VERSION", NsisQuoted(values.version)},
      {"VERSION4", values.numericVersion},
      {"OUT_FILE", NsisQuoted(built)},
      {"LAUNCHER", NsisQuoted(AbsolutePath(request.launcher))},
      {"INI", NsisQuoted(AbsolutePath(request.ini))},
      {"ICON", NsisQuoted(icon)},
      {"SIZE_KB", std::to_string(sizeKb)},
      {"SIGN", sign},
  };
  std::string script;
  if (!FillPackagingTemplate("windows/installer.nsi", fills, &script, error)) return false;
  const std::string scriptPath = work + "installer.nsi";
  if (!WriteFile(scriptPath, kUtf8Bom + script, error)) return false;
  if (!RunPackagingTool({"makensis", "-V2", "-INPUTCHARSET", "UTF8", scriptPath}, work, "nsis",
                        nullptr, error)) {
    return false;
  }
  return PlaceInstaller(built, request.out, error);
}

// The index of the largest picture of an icon file ("FILE[N]" for
// ImageMagick), or the file itself when it holds one.
bool LargestPicture(const std::string& icon, const std::string& work, std::string* picture,
                    std::string* error) {
  // identify prints one width per picture, each on its own line. Widths 16, 48 and 32 make the
  // second picture the best, so the result is "FILE[1]"; a file with a single picture gives
  // "FILE[0]".
  std::string sizes;
  if (!RunPackagingTool({"identify", "-format", "%w\\n", icon}, work, "imagemagick", &sizes,
                        error)) {
    return false;
  }
  int best = 0;
  // Below any real width, so the first picture is taken even if its line reads as 0.
  long bestWidth = -1;
  int index = 0;
  size_t start = 0;
  while (start < sizes.size()) {
    size_t end = sizes.find('\n', start);
    // The last line may lack its line end.
    if (end == std::string::npos) end = sizes.size();
    const long width = std::strtol(sizes.substr(start, end - start).c_str(), nullptr, 10);
    // Strictly greater, so the first of several equally wide pictures wins.
    if (width > bestWidth) {
      bestWidth = width;
      best = index;
    }
    ++index;
    start = end + 1;
  }
  *picture = icon + "[" + std::to_string(best) + "]";
  return true;
}

bool BuildLinuxInstaller(const InstallerRequest& request, const InstallerValues& values,
                         const std::string& work, std::string* error) {
  if (request.icon.empty()) {
    *error = "a Linux installer needs --icon FILE (.png or .ico) for its desktop entry";
    return false;
  }
  if (!CheckRegularFile(request.icon, "icon", error)) return false;
  // Everything in this folder is packed by makeself: the icons, the two scripts, the launcher and
  // its ini.
  const std::string payload = work + "payload";
  const std::string icons = payload + "/icons";
  platform::CreateFolder(payload);
  platform::CreateFolder(icons);
  std::string picture;
  if (!LargestPicture(AbsolutePath(request.icon), work, &picture, error)) return false;
  // -resize keeps the proportions and -extent fills up to a square with transparent pixels: at
  // 128, a 64x32 picture becomes 128x64 and is then centred on 128x128.
  for (int size : kLinuxIconSizes) {
    const std::string box = std::to_string(size) + "x" + std::to_string(size);
    if (!RunPackagingTool(
            {"convert", picture, "-background", "none", "-resize", box, "-gravity", "center",
             "-extent", box, "PNG32:" + icons + "/" + std::to_string(size) + ".png"},
            work, "imagemagick", nullptr, error)) {
      return false;
    }
  }
  // APP_ID alone goes in without shell quoting, so its text must need none.
  const std::map<std::string, std::string> fills = {
      {"TITLE_SH", ShellQuoted(values.title)},
      {"FOLDER_SH", ShellQuoted(values.fileTitle)},
      {"APP_ID", values.appId},
      {"VERSION_SH", ShellQuoted(values.version)},
  };
  std::string setup;
  std::string uninstall;
  // The chain stops at the first step that fails, so *error holds that step's text.
  if (!FillPackagingTemplate("linux/setup.sh", fills, &setup, error) ||
      !FillPackagingTemplate("linux/uninstall.sh", fills, &uninstall, error) ||
      !WriteFile(payload + "/setup.sh", setup, error) ||
      !WriteFile(payload + "/uninstall", uninstall, error) ||
      !platform::CopyToNewFile(request.launcher, payload + "/Launcher", nullptr, error) ||
      !platform::CopyToNewFile(request.ini, payload + "/launcher.ini", nullptr, error)) {
    return false;
  }
  // makeself writes the label into its shell header between double quotes.
  std::string label;
  // The characters that mean something to a shell are dropped rather than escaped: a title My
  // "Best" Game gives the label My Best Game installer.
  for (char c : values.fileTitle + " installer") {
    if (std::strchr("\"$`\\'", c) == nullptr) label.push_back(c);
  }
  const std::string built = work + "setup.run";
  // After the options makeself takes the folder, the output file, the label and the command to run
  // once unpacked; ./setup.sh is relative to the unpacked payload.
  if (!RunPackagingTool(
          {"makeself", "--quiet", "--nox11", "--sha256", payload, built, label, "sh", "./setup.sh"},
          work, "makeself", nullptr, error)) {
    return false;
  }
  return PlaceInstaller(built, request.out, error);
}

}  // namespace

bool DetectInstallerKind(const std::string& launcher, InstallerKind* kind, std::string* error) {
  std::string head;
  std::uint64_t size = 0;
  // The contents decide, not the file's name, and the first 4096 bytes are all that is looked at.
  if (!platform::ReadFileHead(launcher, 4096, &head, &size)) {
    *error = CannotRead(launcher);
    return false;
  }
  // The literal is split because \x takes every hex digit that follows: in "\x7fELF" the E would
  // become part of the number.
  if (head.size() >= 4 && head.compare(0, 4,
                                       "\x7f"
                                       "ELF") == 0) {
    *kind = InstallerKind::kLinux;
    return true;
  }
  // 0x40 bytes are the least that hold the four-byte offset at 0x3c.
  if (head.size() >= 0x40 && head.compare(0, 2, "MZ") == 0) {
    std::uint32_t offset = 0;
    std::memcpy(&offset, head.data() + 0x3c, sizeof offset);
    if (offset + 6 <= head.size() && head.compare(offset, 4, std::string("PE\0\0", 4)) == 0) {
      // Put together from two bytes, low one first: 0x64 and 0x86 give 0x8664. The casts keep 0x86
      // from turning negative where char is signed.
      const auto machine =
          static_cast<std::uint16_t>(static_cast<unsigned char>(head[offset + 4]) |
                                     (static_cast<unsigned char>(head[offset + 5]) << 8));
      if (machine == 0x8664) {
        *kind = InstallerKind::kWindows;
        return true;
      }
      *error = launcher + " is a Windows program, but not a 64-bit one";
      return false;
    }
  }
  *error = launcher + " is neither a Windows nor a Linux program";
  return false;
}

bool BuildInstaller(const InstallerRequest& request, InstallerKind kind, std::string* error) {
  InstallerValues values;
  if (!ReadInstallerValues(request.ini, request.title, request.publisher, &values, error)) {
    return false;
  }
  // The password file is optional, the certificate is not. Both are checked here, so that a
  // mistyped path fails before any tool runs.
  if (!request.signPkcs12.empty()) {
    if (!CheckRegularFile(request.signPkcs12, "certificate", error)) return false;
    if (!request.signPasswordFile.empty() &&
        !CheckRegularFile(request.signPasswordFile, "password file", error)) {
      return false;
    }
  }
  // Lives until the chosen builder has returned, so the folder is removed after success and
  // failure alike.
  const WorkFolder work;
  if (work.path().empty()) {
    *error = "cannot make a folder for temporary files";
    return false;
  }
  return kind == InstallerKind::kWindows
             ? BuildWindowsInstaller(request, values, work.path(), error)
             : BuildLinuxInstaller(request, values, work.path(), error);
}

}  // namespace miren::tools
