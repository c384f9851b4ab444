// The signing options of the commands that write a manifest for clients:
// the expiry of sign and publish, and the small step by which publish signs
// what it publishes or refuses to replace a signed release by an unsigned one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/commands/arguments.h"

namespace miren::tools {

std::int64_t UnixNow();

// --expires DAYS as a unix time from `now`; 0 without the option.
bool ParseExpiryDays(const ParsedArguments& parsed, std::int64_t now, std::int64_t* expires,
                     std::string* error);

// publish's options: --key KEY_FILE, --expires DAYS, --unsigned.
std::vector<OptionRule> PublishSigningOptions();
extern const char kPublishSigningUsage[];

// False with a usage error for options that do not go together.
bool CheckPublishSigningOptions(const ParsedArguments& parsed, std::string* error);

// With --key, signs `manifestText` (the release's files are read from
// `releaseDir`; in a dry run only the key is read). Without, refuses an
// unsigned manifest when the one live in `webRoot` is signed, unless
// --unsigned was given. `note` says what was decided, for the output;
// empty for an unsigned manifest published where no signed one was.
bool PreparePublishSignature(const ParsedArguments& parsed, const std::string& releaseDir,
                             const std::string& webRoot, bool dryRun, unsigned threads,
                             std::string* manifestText, std::string* note, std::string* error);

}  // namespace miren::tools
