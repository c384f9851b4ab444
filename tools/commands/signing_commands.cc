// patchtool keygen and patchtool sign: the two commands that sign a release.
#include "patch/manifest_signature.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/commands/signing_options.h"
#include "tools/output/output_text.h"
#include "tools/release/manifest_signing.h"
#include "tools/release/native_folder.h"
#include "tools/release/signing_key_file.h"

namespace miren::tools {
namespace {

constexpr char kKeygenUsage[] =
    "usage: patchtool keygen KEY_FILE\n"
    "\n"
    "Makes a new Ed25519 signing key and writes it to KEY_FILE, which only you can\n"
    "read (it must not exist yet). Prints the line that tells launchers to trust\n"
    "the key; put it into section [Patch] of launcher.ini. Several keys may be\n"
    "listed there, separated by blanks, so a key can be replaced without a gap.\n"
    "The private key itself is never printed: keep the file secret and backed up.\n";

constexpr char kSignUsage[] =
    "usage: patchtool sign MANIFEST --key KEY_FILE [--expires DAYS] [--files DIR]\n"
    "\n"
    "Signs MANIFEST in place: adds a SHA-256 for every listed file, the signing\n"
    "time, the file count and the signature of it all, in lines that launchers\n"
    "without a key ignore. Every listed file is read from DIR (default: the folder\n"
    "of MANIFEST) and must match its line. Signing again replaces the old\n"
    "signature. A launcher with the key refuses a manifest that anyone changed,\n"
    "one older than the version it has installed, and one past its expiry.\n"
    "\n"
    "  --key KEY_FILE  the key from patchtool keygen\n"
    "  --expires DAYS  launchers refuse the manifest DAYS days from now (default:\n"
    "                  never)\n"
    "  --files DIR     where the release's files are\n";

// Keeps the separator, so a file name can be appended directly: "out/manifest.txt" gives "out/". A
// bare "manifest.txt" gives an empty string, and names then resolve against the working directory.
// Both the slash and the native separator are recognised.
std::string FolderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of(std::string("/") + platform::kNativeSeparator);
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace

int RunKeygenCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(args, {}, &parsed, &error)) return UsageError(io, "keygen", error);
  if (parsed.help) {
    io.out << kKeygenUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 1) return UsageError(io, "keygen", "give exactly one KEY_FILE");
  const std::string& path = parsed.positionals[0];
  platform::SigningKey key;
  // Creation and writing are one step that fails when the file exists, so running keygen twice
  // cannot destroy a key already in use.
  if (!CreateKeyFile(path, &key, &error)) return Failure(io, "keygen", error);
  // Only the configuration line goes to the output stream, so it can be redirected into a file;
  // the reminder goes to the error stream. Both are derived from the public half of the key.
  io.out << "PublicKey = " << PublicKeyText(key.publicKey()) << "\n";
  io.err << "patchtool keygen: wrote the private key (key id " << SigningKeyId(key.publicKey())
         << ") to " << path << "; keep it secret and backed up\n";
  return kExitOk;
}

// Works on the manifest in memory and writes it back in one replacement at the very end, so every
// earlier failure leaves the file as it was.
int RunSignCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  const std::vector<OptionRule> rules = {{"--key"}, {"--expires"}, {"--files"}};
  if (!ParseArguments(args, rules, &parsed, &error)) return UsageError(io, "sign", error);
  if (parsed.help) {
    io.out << kSignUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 1) return UsageError(io, "sign", "give exactly one MANIFEST");
  if (!parsed.Has("--key")) return UsageError(io, "sign", "--key KEY_FILE is required");
  SigningRequest request;
  // The clock is read once, and the expiry is counted from that same moment. A second reading
  // could make the two times in the manifest disagree with the number of days asked for.
  request.signedAt = UnixNow();
  if (!ParseExpiryDays(parsed, request.signedAt, &request.expires, &error)) {
    return UsageError(io, "sign", error);
  }
  const std::string& manifestPath = parsed.positionals[0];
  platform::SigningKey key;
  // The key is read before the manifest and the release files, so a wrong key path fails before
  // the long work of hashing.
  if (!ReadKeyFile(parsed.Value("--key"), &key, &error)) return Failure(io, "sign", error);
  std::string text;
  if (!platform::ReadWholeFile(manifestPath, &text)) {
    return Failure(io, "sign", CannotRead(manifestPath));
  }
  // The request only points to the key, so `key` has to stay alive until SignManifestText returns.
  request.key = &key;
  // The user may leave out the final separator of --files, so it is added here; FolderOf already
  // returns its folder with one. The option matters when the manifest lies apart from the files it
  // lists.
  request.filesFolder = parsed.Has("--files") ? WithTrailingSeparator(parsed.Value("--files"))
                                              : FolderOf(manifestPath);
  request.threads = platform::ProcessorCount();
  std::string signedText;
  // The result goes to a second string, never over `text`. A listed file that is missing or
  // differs from its line ends the command here, before anything is written.
  if (!SignManifestText(text, request, &signedText, &error)) {
    return Failure(io, "sign", error + "; " + manifestPath + " is unchanged");
  }
  if (!platform::ReplaceFileContents(manifestPath, signedText)) {
    return Failure(io, "sign", CannotWrite(manifestPath));
  }
  // The description is taken from the signed text itself, so it shows what the file now holds and
  // not what was requested.
  io.out << "signed " << manifestPath << ": " << DescribeManifestSignature(signedText) << "\n";
  return kExitOk;
}

}  // namespace miren::tools
