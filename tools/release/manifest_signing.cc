/*
 * Turns a manifest text into a signed one and describes the signature of an existing one.
 * SignManifestText splits the text into lines, drops those of an earlier signing, hashes the
 * listed files on several workers, and puts the text together again with the new digest, signing
 * and end lines. The signature covers the bytes gathered so far, so its line has to come last. The
 * result is then read back, and signedText is set only if that succeeds. The two describing
 * functions share FindManifestSignature with that last check.
 */
#include "tools/release/manifest_signing.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "common/text.h"
#include "patch/manifest.h"
#include "patch/manifest_end.h"
#include "patch/manifest_signature.h"
#include "platform/file_digest.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sha256.h"
#include "tools/output/output_text.h"
#include "tools/release/parallel_work.h"

namespace miren::tools {
namespace {

// Both views point into the text given to SplitSignedLines, so that text must outlive the lines.
struct Line {
  std::string_view text;  // with its line end
  std::string_view keyword;
};

// Cuts after each '\n', so the pieces joined again give the text byte for byte: "a\nb" becomes
// "a\n" and "b". No piece is empty, which SignManifestText relies on when it looks at out.back().
std::vector<Line> SplitSignedLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = text.find('\n', start);
    next = next == std::string_view::npos ? text.size() : next + 1;
    std::string_view line = text.substr(start, next - start);
    std::string_view bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.remove_suffix(1);
    lines.push_back({line, ManifestLineKeyword(bare)});
    start = next;
  }
  return lines;
}

bool IsSigningLine(std::string_view keyword) {
  return keyword == "sha256" || keyword == "signed" || keyword == "end" || keyword == "signature";
}

// A file line the launcher keeps, with its path as the line spells it.
struct ListedFile {
  ManifestFile entry;
  std::string spelledPath;
};

// Parses the line alone to learn whether the launcher keeps it, then walks the same line again for
// the path. The parsed path has its '/' turned into '\', while spelledPath keeps the spelling of
// the line for the "sha256" line.
bool ReadListedFile(std::string_view line, ListedFile* listed) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  PatchManifest single;
  ParseManifest(line, &single);
  if (single.files.size() != 1) return false;
  listed->entry = single.files[0];
  // The parser's own steps: keyword, digest, size, then blanks and tabs.
  std::size_t at = 0;
  for (int word = 0; word < 3; ++word) {
    while (at < line.size() && IsSpaceAscii(line[at])) ++at;
    while (at < line.size() && !IsSpaceAscii(line[at])) ++at;
  }
  while (at < line.size() && IsBlankOrTab(line[at])) ++at;
  listed->spelledPath = std::string(line.substr(at));
  return true;
}

// Reads the file once and feeds each piece to both digests and the size count. The size and MD5
// must agree with the manifest line before the SHA-256 is handed out, so a file changed since the
// manifest was written stops the signing.
bool HashListedFile(const std::string& folder, const ManifestFile& entry, std::string* sha256,
                    std::string* error) {
  const std::string path = platform::NativePath(folder, entry.path);
  platform::Md5Stream md5;
  platform::Sha256Stream strong;
  std::uint64_t size = 0;
  if (!platform::ReadFileInPieces(path, [&](std::string_view piece) {
        md5.Add(piece.data(), piece.size());
        strong.Add(piece.data(), piece.size());
        size += piece.size();
        return true;
      })) {
    *error = CannotRead(path);
    return false;
  }
  if (size != entry.size || md5.Finish() != entry.md5) {
    *error = path + " does not match its manifest line (size or MD5); run patchtool manifest " +
             "again before signing";
    return false;
  }
  *sha256 = strong.FinishHex();
  if (sha256->empty()) {
    *error = "cannot hash " + path;
    return false;
  }
  return true;
}

}  // namespace

bool SignManifestText(std::string_view text, const SigningRequest& request, std::string* signedText,
                      std::string* error) {
  std::vector<Line> lines = SplitSignedLines(text);
  // Without this, signing a signed manifest again would leave the old digests, times and signature
  // beside the new ones.
  std::erase_if(lines, [](const Line& line) { return IsSigningLine(line.keyword); });
  while (!lines.empty() && TrimSpace(lines.back().text).empty()) lines.pop_back();

  std::string body;
  for (const Line& line : lines) body.append(line.text);
  PatchManifest manifest;
  if (!ParseManifest(body, &manifest)) {
    *error = "the manifest has no \"version\" line; the launcher rejects it";
    return false;
  }
  // Counts each "file" line, also one the parser drops, so it can be larger than listed.size();
  // the "end" line gets this count.
  std::size_t fileLines = 0;
  std::vector<ListedFile> listed;
  for (const Line& line : lines) {
    if (line.keyword != "file") continue;
    ++fileLines;
    ListedFile file;
    if (ReadListedFile(line.text, &file)) listed.push_back(std::move(file));
  }

  std::vector<std::string> digests(listed.size());
  std::mutex errorLock;
  std::string firstError;
  // Each job writes only its own element of digests, sized beforehand, so that needs no lock. The
  // error text is shared and does. It names the failure that came first in time, which need not be
  // the first line of the manifest.
  const bool hashed = RunJobs(
      listed.size(), request.threads,
      [&]() -> Job {
        return [&](std::size_t index) {
          std::string failure;
          if (HashListedFile(request.filesFolder, listed[index].entry, &digests[index], &failure)) {
            return true;
          }
          std::lock_guard<std::mutex> lock(errorLock);
          if (firstError.empty()) firstError = failure;
          return false;
        };
      },
      nullptr);
  if (!hashed) {
    *error = firstError;
    return false;
  }

  std::string sha256Lines;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    sha256Lines += Sha256Line(digests[i], listed[i].spelledPath);
  }
  std::string out;
  out.reserve(body.size() + sha256Lines.size() + 256);
  bool placed = false;
  for (const Line& line : lines) {
    // The digests go in once, ahead of the first "delta" line; a manifest without one gets them
    // after its last line.
    if (!placed && line.keyword == "delta") {
      out += sha256Lines;
      placed = true;
    }
    out.append(line.text);
    // The last line may lack its line end; without this the next line would be glued to it.
    if (out.back() != '\n') out.push_back('\n');
  }
  if (!placed) out += sha256Lines;
  out += SignedLine(request.signedAt, request.expires);
  out += ManifestEndLine(fileLines);

  platform::SignatureBytes signature;
  // Signs exactly the bytes now in out. Anything added or changed before the signature line after
  // this point would make the signature fail.
  if (request.key == nullptr || !request.key->Sign(out, &signature)) {
    *error = "the key cannot sign";
    return false;
  }
  out += SignatureLine(SigningKeyId(request.key->publicKey()), signature);

  // What the launcher will see: read back with its own checks.
  ManifestSignature found;
  if (!FindManifestSignature(out, &found) ||
      !SignatureMatches(out, found, {request.key->publicKey()})) {
    *error = "the signed manifest does not read back as signed";
    return false;
  }
  *signedText = std::move(out);
  return true;
}

// Rounds down to the day, so the time of day is not negative even before 1970: 90061 is
// "1970-01-02 01:01:01 UTC" and -1 is "1969-12-31 23:59:59 UTC".
std::string FormatUtc(std::int64_t unixSeconds) {
  using namespace std::chrono;
  const sys_seconds time{seconds(unixSeconds)};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d UTC",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

void WriteSignatureJson(std::string_view text, JsonWriter& json) {
  json.Key("signature").String(DescribeManifestSignature(text));
  ManifestSignature found;
  json.Key("signed_by");
  // Both branches must write a value, because the key "signed_by" is already out.
  if (FindManifestSignature(text, &found)) {
    json.String(found.keyId);
  } else {
    json.Null();
  }
}

// Reports what the signature lines say; no public key is given here, so SignatureMatches is not
// asked. If no well-placed signature is found, a "signature" line anywhere in the text separates a
// damaged manifest from an unsigned one.
std::string DescribeManifestSignature(std::string_view text) {
  ManifestSignature found;
  if (FindManifestSignature(text, &found)) {
    return "signed by key " + Printable(found.keyId) + " on " + FormatUtc(found.signedAt) + ", " +
           (found.expires == 0 ? std::string("never expires")
                               : "expires " + FormatUtc(found.expires));
  }
  for (const Line& line : SplitSignedLines(text)) {
    if (line.keyword == "signature") {
      return "signature damaged or misplaced: launchers with a key refuse this manifest";
    }
  }
  return "unsigned";
}

}  // namespace miren::tools
