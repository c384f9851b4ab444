/*
 * Converts between plain text and the game's encrypted text files. Both commands read the whole
 * input, decide from its bytes what kind of file it is, refuse the wrong kinds, and build the
 * complete result in memory before WriteCommandOutput is called. Encryption keeps the text as it
 * is and only warns about content the launcher would read differently. Decryption goes through the
 * launcher's reader line by line, so it yields normalised text and not a byte for byte copy.
 */
#include <algorithm>
#include <limits>
#include <vector>

#include "common/build_settings.h"
#include "gamefiles/encrypted_text_file.h"
#include "gamefiles/ini_document.h"
#include "gamefiles/packed_container.h"
#include "gamefiles/string_file.h"
#include "platform/files.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/output/output_file.h"
#include "tools/output/output_text.h"
#include "tools/release/format_writers.h"

namespace miren::tools {
namespace {

constexpr char kEncryptUsage[] =
    "usage: patchtool encrypt IN OUT [--version 1..5]\n"
    "\n"
    "Encrypts the plain text file IN as the game's encrypted text files are made:\n"
    "the 4-byte version, then AES in ECB with that version's key, zero-padded.\n"
    "Version 5 (the default) is what the launcher itself writes. OUT - writes to\n"
    "standard output.\n";

constexpr char kDecryptUsage[] =
    "usage: patchtool decrypt IN OUT\n"
    "\n"
    "Reads IN in any form the launcher reads (plain, encrypted, packed) with the\n"
    "launcher's own text reader and writes its lines to OUT with CR LF line ends.\n"
    "Empty lines are left out, as the launcher skips them; lines are kept whole\n"
    "however long. OUT - writes to standard output. A file that is neither\n"
    "encrypted nor plain text (it holds zero bytes) is refused.\n";

constexpr int kDefaultVersion = 5;
// Long enough for any sensible line; the launcher's own readers use 4096.
constexpr int kDecryptLineBytes = 1 << 20;

// The number (from 1) of the first line the launcher's settings reader would
// split, or 0 when every line is read whole.
std::size_t FirstOverlongLine(std::string_view text) {
  // Two bytes of the buffer are not available for text. If it held 4096 bytes, a line of 4094
  // would pass and the 4095th byte would return that line's number.
  const std::size_t longestWhole = kIniReaderBufferSize - 2;
  std::size_t lineNumber = 1;
  std::size_t length = 0;
  for (const char c : text) {
    // Either character ends the run of bytes, but only a line feed counts a line, so CR LF moves
    // the number on by one and not by two. A last line without an end is covered as well, because
    // the length is tested at every byte.
    if (c == '\r' || c == '\n') {
      length = 0;
      if (c == '\n') ++lineNumber;
    } else if (++length > longestWhole) {
      return lineNumber;
    }
  }
  return 0;
}

}  // namespace

int RunEncryptCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(args, {{"--version"}}, &parsed, &error)) {
    return UsageError(io, "encrypt", error);
  }
  if (parsed.help) {
    io.out << kEncryptUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 2) {
    return UsageError(io, "encrypt", "give IN and OUT");
  }
  std::int32_t version = kDefaultVersion;
  // The default is kept when the option is absent. ParseInt32 stands before the comparisons, so
  // they see only a number it managed to read.
  if (parsed.Has("--version") && (!ParseInt32(parsed.Value("--version"), &version) ||
                                  version < build_settings::kFirstTextFileVersion ||
                                  version > build_settings::kLastTextFileVersion)) {
    return UsageError(io, "encrypt", "--version takes 1 to 5");
  }
  const std::string& in = parsed.positionals[0];
  const std::string& out = parsed.positionals[1];
  std::string text;
  if (!platform::ReadWholeFile(in, &text)) return Failure(io, "encrypt", CannotRead(in));
  // The packed and encrypted forms are refused before anything is written, since encrypting them
  // would wrap a second layer around data that is no longer plain text.
  if (IsPackedContainer(text)) {
    return Failure(io, "encrypt",
                   in + " is a packed container: unpack it first, or pack the encrypted file");
  }
  if (const std::optional<int> already = EncryptionVersionOf(text)) {
    return Failure(io, "encrypt",
                   in + " is already encrypted (version " + std::to_string(*already) + ")");
  }
  // This and the overlong line below are warnings only: the file is encrypted all the same, with
  // its bytes unaltered.
  if (text.find('\0') != std::string::npos) {
    io.err << "warning: " << in
           << " holds zero bytes; the launcher reads no further on those lines\n";
  }
  if (const std::size_t line = FirstOverlongLine(text)) {
    io.err << "warning: " << in << " line " << line << " is longer than "
           << kIniReaderBufferSize - 2 << " bytes; the launcher reads it in pieces and warns\n";
  }
  if (!WriteCommandOutput(io, out, EncryptTextFile(version, text), &error)) {
    return Failure(io, "encrypt", error);
  }
  SummaryStream(io, out) << "encrypted " << in << " into " << out << " (version " << version
                         << ")\n";
  return kExitOk;
}

int RunDecryptCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(args, {}, &parsed, &error)) {
    return UsageError(io, "decrypt", error);
  }
  if (parsed.help) {
    io.out << kDecryptUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 2) {
    return UsageError(io, "decrypt", "give IN and OUT");
  }
  const std::string& in = parsed.positionals[0];
  const std::string& out = parsed.positionals[1];
  std::string raw;
  if (!platform::ReadWholeFile(in, &raw)) return Failure(io, "decrypt", CannotRead(in));
  // The version of a packed file sits at the start of its content.
  const bool packed = IsPackedContainer(raw);
  // The view first covers the raw bytes and, for a packed file, is pointed at the unpacked ones.
  // It owns nothing, which is why content is declared outside the block: it must live as long as
  // probe is used.
  std::string_view probe = raw;
  std::vector<std::uint8_t> content;
  if (packed) {
    content.assign(raw.begin(), raw.end());
    // Unpack replaces the vector's content in place, so it works on a copy and raw keeps the bytes
    // as read.
    if (!Unpack(&content)) return Failure(io, "decrypt", in + " is a damaged packed container");
    probe = std::string_view(reinterpret_cast<const char*>(content.data()), content.size());
  }
  const std::optional<int> version = EncryptionVersionOf(probe);
  // Game text files hold no zero bytes: this is another kind of file (or
  // one whose version the launcher does not know).
  if (!version && probe.find('\0') != std::string_view::npos) {
    return Failure(io, "decrypt",
                   in + " is not a game text file: not encrypted with a version from 1 to 5, and "
                        "not plain text (it holds zero bytes)");
  }
  // No line can be longer than the file, so none is ever read in pieces.
  const std::size_t longest = std::max<std::size_t>(kDecryptLineBytes, raw.size() + 16);
  // The reader takes its line size as an int, so a larger value is refused here before the cast
  // could change it.
  if (longest > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return Failure(io, "decrypt", in + " is too large for the text reader");
  }
  CStringFile reader(static_cast<int>(longest));
  // The reader opens the file by its path again; the bytes read above served only to find out its
  // kind. Whether a version was found tells it to decrypt or not.
  if (!reader.Open(in, version.has_value())) return Failure(io, "decrypt", "cannot read " + in);
  std::string text;
  std::string line;
  std::size_t lines = 0;
  // A return of 0 ends the loop. Since empty lines are skipped and each kept line gets a new end,
  // the lines "a", "" and "b" come out as two lines, and the count says 2.
  while (reader.GetNextLine(&line) != 0) {
    // The zero padding after the last line of an encrypted file reads as a
    // line without text.
    if (line.empty()) continue;
    text += line;
    text += "\r\n";
    ++lines;
  }
  // Everything is in text by now, so IN is closed before OUT is written.
  reader.Close();
  if (!WriteCommandOutput(io, out, text, &error)) return Failure(io, "decrypt", error);
  SummaryStream(io, out) << "read " << in << " ("
                         << (version ? "encrypted, version " + std::to_string(*version)
                                     : std::string("plain"))
                         << (packed ? ", packed" : "") << ") into " << out << ": "
                         << CountOf(lines, "line") << "\n";
  return kExitOk;
}

}  // namespace miren::tools
