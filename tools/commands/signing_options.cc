/*
 * Decides what becomes of a manifest that publish is about to put live: it is signed, passed on as
 * it is, or refused. CheckPublishSigningOptions finds wrong option combinations without opening a
 * file, while PreparePublishSignature works on the manifest text in memory. Both take the expiry
 * from ParseExpiryDays, so its range is stated once.
 */
#include "tools/commands/signing_options.h"

#include <chrono>

#include "patch/manifest_signature.h"
#include "platform/files.h"
#include "tools/release/manifest_signing.h"
#include "tools/release/native_folder.h"
#include "tools/release/signing_key_file.h"

namespace miren::tools {

const char kPublishSigningUsage[] =
    "  --key KEY_FILE     sign the manifest with this key (patchtool keygen) as it\n"
    "                     is published; the release's own manifest.txt is unchanged\n"
    "  --expires DAYS     with --key: launchers refuse the manifest DAYS days from now\n"
    "  --unsigned         publish an unsigned manifest over a signed live one\n"
    "                     (launchers with a key then refuse every update)\n";

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool ParseExpiryDays(const ParsedArguments& parsed, std::int64_t now, std::int64_t* expires,
                     std::string* error) {
  *expires = 0;
  if (!parsed.Has("--expires")) return true;
  std::int32_t days = 0;
  // The range is tested only on a number that ParseInt32 could read. The days are widened before
  // the multiplication because 36500 * 86400 is 3153600000, more than a signed 32-bit number
  // holds. With now at 1700000000, 30 days give 1702592000.
  if (!ParseInt32(parsed.Value("--expires"), &days) || days < 1 || days > 36500) {
    *error = "--expires takes a number of days from 1 to 36500";
    return false;
  }
  *expires = now + static_cast<std::int64_t>(days) * 86400;
  return true;
}

std::vector<OptionRule> PublishSigningOptions() {
  return {{"--key"}, {"--expires"}, {"--unsigned", false}};
}

bool CheckPublishSigningOptions(const ParsedArguments& parsed, std::string* error) {
  if (parsed.Has("--key") && parsed.Has("--unsigned")) {
    *error = "--key and --unsigned exclude each other";
    return false;
  }
  if (parsed.Has("--expires") && !parsed.Has("--key")) {
    *error = "--expires needs --key";
    return false;
  }
  // Only the range check counts here: the time is reckoned from 0 and dropped.
  // PreparePublishSignature parses the option again with the real time.
  std::int64_t expires = 0;
  return ParseExpiryDays(parsed, 0, &expires, error);
}

bool PreparePublishSignature(const ParsedArguments& parsed, const std::string& releaseDir,
                             const std::string& webRoot, bool dryRun, unsigned threads,
                             std::string* manifestText, std::string* note, std::string* error) {
  if (parsed.Has("--key")) {
    SigningRequest request;
    // One clock reading serves both times, so --expires 1 ends exactly 86400 seconds after
    // signedAt.
    request.signedAt = UnixNow();
    if (!ParseExpiryDays(parsed, request.signedAt, &request.expires, error)) return false;
    platform::SigningKey key;
    if (!ReadKeyFile(parsed.Value("--key"), &key, error)) return false;
    // The expiry and the key file have been checked by now, so a dry run still reports errors in
    // them.
    if (dryRun) {
      *note = "would sign the manifest with key " + SigningKeyId(key.publicKey());
      return true;
    }
    // The request holds a pointer to the local key, which must live until SignManifestText
    // returns.
    request.key = &key;
    request.filesFolder = WithTrailingSeparator(releaseDir);
    request.threads = threads;
    std::string signedText;
    if (!SignManifestText(*manifestText, request, &signedText, error)) return false;
    *manifestText = std::move(signedText);
    *note = "manifest " + DescribeManifestSignature(*manifestText);
    return true;
  }
  ManifestSignature found;
  // A manifest that already carries a signature goes out unchanged, without a look at the live
  // one.
  if (FindManifestSignature(*manifestText, &found)) {
    *note = "manifest " + DescribeManifestSignature(*manifestText);
    return true;
  }
  std::string live;
  const std::string livePath = WithTrailingSeparator(webRoot) + "manifest.txt";
  if (!parsed.Has("--unsigned") && platform::ReadWholeFile(livePath, &live) &&
      FindManifestSignature(live, &found)) {
    *error = "the live " + livePath + " is signed (key " + found.keyId +
             "); launchers with that key would refuse an unsigned one: give --key KEY_FILE, or "
             "--unsigned to publish it anyway";
    return false;
  }
  if (parsed.Has("--unsigned")) *note = "manifest unsigned";
  return true;
}

}  // namespace miren::tools
