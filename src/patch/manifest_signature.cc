#include "patch/manifest_signature.h"

#include <charconv>

#include "common/text.h"
#include "patch/manifest_end.h"
#include "platform/sha256.h"

namespace miren {
namespace {

constexpr std::size_t kKeyIdBytes = 8;

template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view line = text.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(line);
    start = stop + 1;
  }
}

// The blank- or tab-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsSpaceAscii(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsSpaceAscii(line[at])) ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

bool ParseSeconds(std::string_view text, std::int64_t* value) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return std::from_chars(text.data(), text.data() + text.size(), *value).ec == std::errc();
}

int AnyCaseHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseSha256Hex(std::string_view hex, platform::Sha256Digest* digest) {
  if (hex.size() != digest->size() * 2) return false;
  for (std::size_t i = 0; i < digest->size(); ++i) {
    const int high = AnyCaseHexValue(hex[2 * i]);
    const int low = AnyCaseHexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    (*digest)[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

// Where the last line that is not blank starts and ends (without its line
// end); false for a text of blanks only.
bool LastLine(std::string_view text, std::size_t* start, std::size_t* end) {
  std::size_t stop = text.size();
  while (stop > 0 && IsSpaceAscii(text[stop - 1])) --stop;
  if (stop == 0) return false;
  const std::size_t newline = text.rfind('\n', stop - 1);
  *start = newline == std::string_view::npos ? 0 : newline + 1;
  *end = stop;
  return true;
}

bool ParseSignatureLine(std::string_view line, ManifestSignature* found) {
  const std::vector<std::string_view> words = Words(line);
  if (words.size() != 4 || words[0] != "signature" || words[1] != "ed25519" ||
      words[2].size() != kKeyIdBytes * 2) {
    return false;
  }
  std::vector<unsigned char> bytes;
  if (!platform::DecodeBase64(words[3], &bytes) || bytes.size() != found->signature.size()) {
    return false;
  }
  found->keyId = std::string(words[2]);
  std::copy(bytes.begin(), bytes.end(), found->signature.begin());
  return true;
}

// Path of a "sha256" line as a "file" line stores it: from the first byte
// that is not a blank or tab to the end, '/' made '\'.
void NormalisePath(std::string_view rest, std::string* path) {
  std::size_t at = 0;
  while (at < rest.size() && IsBlankOrTab(rest[at])) ++at;
  path->assign(rest.substr(at));
  for (char& c : *path) {
    if (c == '/') c = '\\';
  }
}

// An entry listed before entry i and spelled exactly as it; i when there is
// none. Every such entry holds the same digest.
std::size_t EarlierSpelledAs(const ManifestFileList& files, std::size_t i) {
  const std::string_view path = files.Path(i);
  for (std::size_t j = files.FindWithoutCase(path); j != ManifestFileList::npos;
       j = files.NextWithoutCase(j)) {
    if (j < i && files.Path(j) == path) return j;
  }
  return i;
}

}  // namespace

std::string PublicKeyText(const platform::SigningPublicKey& key) {
  return platform::EncodeBase64(key.data(), key.size());
}

bool ParsePublicKeyText(std::string_view text, platform::SigningPublicKey* key) {
  std::vector<unsigned char> bytes;
  if (!platform::DecodeBase64(text, &bytes) || bytes.size() != key->size()) return false;
  std::copy(bytes.begin(), bytes.end(), key->begin());
  return true;
}

std::string SigningKeyId(const platform::SigningPublicKey& key) {
  platform::Sha256Digest digest{};
  platform::ComputeSha256(key.data(), key.size(), &digest);
  return platform::Sha256Hex(digest).substr(0, kKeyIdBytes * 2);
}

TrustedKeys ParseTrustedKeys(std::string_view setting) {
  TrustedKeys trusted;
  for (std::string_view word : Words(setting)) {
    trusted.configured = true;
    platform::SigningPublicKey key;
    if (ParsePublicKeyText(word, &key)) trusted.keys.push_back(key);
  }
  return trusted;
}

std::string_view ManifestLineKeyword(std::string_view line) {
  if (line.empty() || line.front() == '#') return {};
  std::size_t start = 0;
  while (start < line.size() && IsSpaceAscii(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsSpaceAscii(line[end])) ++end;
  return line.substr(start, end - start);
}

bool FindManifestSignature(std::string_view text, ManifestSignature* found) {
  std::size_t start = 0;
  std::size_t end = 0;
  if (!LastLine(text, &start, &end) ||
      !ParseSignatureLine(text.substr(start, end - start), found)) {
    return false;
  }
  const std::string_view signedText = text.substr(0, start);
  found->signedBytes = start;

  int signatures = 0;
  int signedLines = 0;
  bool signedLineWellFormed = false;
  ForEachLine(signedText, [&](std::string_view line) {
    const std::string_view keyword = ManifestLineKeyword(line);
    if (keyword == "signature") {
      ++signatures;
    } else if (keyword == "signed") {
      ++signedLines;
      const std::vector<std::string_view> words = Words(line);
      signedLineWellFormed = words.size() == 3 && ParseSeconds(words[1], &found->signedAt) &&
                             ParseSeconds(words[2], &found->expires);
    }
  });
  if (signatures != 0 || signedLines != 1 || !signedLineWellFormed) return false;

  std::size_t endStart = 0;
  std::size_t endStop = 0;
  std::string ignored;
  return LastLine(signedText, &endStart, &endStop) &&
         ManifestLineKeyword(signedText.substr(endStart, endStop - endStart)) == "end" &&
         CheckManifestEnd(signedText, &ignored);
}

bool SignatureMatches(std::string_view text, const ManifestSignature& found,
                      const std::vector<platform::SigningPublicKey>& keys) {
  const std::string_view signedText = text.substr(0, found.signedBytes);
  for (const platform::SigningPublicKey& key : keys) {
    if (SigningKeyId(key) == found.keyId &&
        platform::VerifySignature(signedText, found.signature, key)) {
      return true;
    }
  }
  return false;
}

std::string Sha256Line(std::string_view hexDigest, std::string_view path) {
  std::string line = "sha256 ";
  line.append(hexDigest).append(" ").append(path).append("\n");
  return line;
}

std::string SignedLine(std::int64_t signedAt, std::int64_t expires) {
  return "signed " + std::to_string(signedAt) + " " + std::to_string(expires) + "\n";
}

std::string SignatureLine(const std::string& keyId, const platform::SignatureBytes& signature) {
  return "signature ed25519 " + keyId + " " +
         platform::EncodeBase64(signature.data(), signature.size()) + "\n";
}

void Sha256LineReader::Line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  TakeNewFiles();
  if (ManifestLineKeyword(line) != "sha256") return;
  std::size_t at = line.find("sha256") + 6;
  while (at < line.size() && IsBlankOrTab(line[at])) ++at;
  std::size_t stop = at;
  while (stop < line.size() && !IsSpaceAscii(line[stop])) ++stop;
  platform::Sha256Digest digest{};
  if (!ParseSha256Hex(line.substr(at, stop - at), &digest)) return;
  NormalisePath(line.substr(stop), &path_);
  if (path_.empty()) return;
  // The last line for a path gives its digest, also to a file line listed
  // after it; one whose path no file line listed yet waits for the end.
  if (!Apply(digest, path_, /*onlyMissing=*/false)) pending_.push_back({digest, path_});
}

void Sha256LineReader::Finish() {
  TakeNewFiles();
  // A waiting line is older than any that found its file at once.
  for (auto line = pending_.rbegin(); line != pending_.rend(); ++line) {
    Apply(line->digest, line->path, /*onlyMissing=*/true);
  }
  pending_.clear();
}

bool Sha256LineReader::Apply(const platform::Sha256Digest& digest, std::string_view path,
                             bool onlyMissing) {
  ManifestFileList& files = manifest_->files;
  matches_.clear();
  files.ForEachWithoutCase(path, [&](std::size_t i) {
    if (files.Path(i) == path) matches_.push_back(i);
  });
  for (std::size_t i : matches_) {
    if (!onlyMissing || files.Sha256(i) == nullptr) files.SetSha256(i, digest);
    anyGiven_ = true;
  }
  return !matches_.empty();
}

void Sha256LineReader::TakeNewFiles() {
  ManifestFileList& files = manifest_->files;
  if (!anyGiven_) {
    filesSeen_ = files.size();
    return;
  }
  // A path listed again after its digest was read has that digest too.
  for (; filesSeen_ < files.size(); ++filesSeen_) {
    const std::size_t first = EarlierSpelledAs(files, filesSeen_);
    if (first != filesSeen_ && files.Sha256(first) != nullptr) {
      files.SetSha256(filesSeen_, *files.Sha256(first));
    }
  }
}

void AttachSha256Digests(std::string_view text, PatchManifest* manifest) {
  Sha256LineReader reader(manifest);
  ForEachLine(text, [&reader](std::string_view line) { reader.Line(line); });
  reader.Finish();
}

}  // namespace miren
