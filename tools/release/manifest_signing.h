// Signing a manifest for the launcher: a strong digest for every file, the
// signing time and expiry, the closing "end" line and the signature, all in
// lines a reader of the old format ignores.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/signature.h"
#include "tools/output/json_writer.h"

namespace miren::tools {

struct SigningRequest {
  const platform::SigningKey* key = nullptr;
  std::string filesFolder;    // where the listed files are, to be hashed
  std::int64_t signedAt = 0;  // unix seconds
  std::int64_t expires = 0;   // unix seconds; 0: never
  unsigned threads = 1;
};

// The manifest `text` signed: its lines as they are, without any earlier
// "sha256", "signed", "end" and "signature" lines, then a "sha256" line per
// file (before the first "delta" line, if any), the "signed" line, the
// "end" line and the signature of everything before it. Every listed file is
// read from the files folder and must have the size and MD5 its line gives.
// False with an error text naming the first file that does not.
bool SignManifestText(std::string_view text, const SigningRequest& request, std::string* signedText,
                      std::string* error);

// One line for an operator: "signed by key ID on DATE UTC, expires DATE UTC"
// (or "never expires"), "unsigned", or what is wrong with a signature that
// is there but not where or as it must be.
std::string DescribeManifestSignature(std::string_view text);

// "signature": the same line, and "signed_by": the key id, or null.
void WriteSignatureJson(std::string_view text, JsonWriter& json);

// A unix time as "2026-12-30 21:45:00 UTC".
std::string FormatUtc(std::int64_t unixSeconds);

}  // namespace miren::tools
