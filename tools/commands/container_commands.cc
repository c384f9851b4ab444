/*
 * Converts game files to and from the packed container format. Both commands follow one path:
 * parse the arguments, read IN whole, convert in memory, and hand the result to the output only
 * once every check has passed, so a conversion that fails writes nothing. Packing also unpacks its
 * own result with the reader and compares it with the input before writing. The summary line comes
 * last, after the output has succeeded.
 */
#include <vector>

#include "gamefiles/packed_container.h"
#include "platform/files.h"
#include "platform/zstd_compress.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/output/output_file.h"
#include "tools/output/output_text.h"
#include "tools/release/format_writers.h"

namespace miren::tools {
namespace {

constexpr char kPackUsage[] =
    "usage: patchtool pack IN OUT [--stored | --zstd LEVEL]\n"
    "\n"
    "Wraps the game file IN (plain or encrypted text) in a packed container:\n"
    "\"QZT2\" compressed with zstd (default level 19), or \"QZT1\" stored as it is.\n"
    "The result is checked with the launcher's own reader before OUT is written;\n"
    "OUT - writes it to standard output.\n";

constexpr char kUnpackUsage[] =
    "usage: patchtool unpack IN OUT\n"
    "\n"
    "Writes the content of the packed container IN to OUT (- for standard output),\n"
    "as the launcher reads it.\n";

constexpr int kDefaultZstdLevel = 19;

}  // namespace

int RunPackCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(args, {{"--stored", false}, {"--zstd"}}, &parsed, &error)) {
    return UsageError(io, "pack", error);
  }
  if (parsed.help) {
    io.out << kPackUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 2) return UsageError(io, "pack", "give IN and OUT");
  // Tested before the level is parsed, so giving both options reports the conflict even when the
  // level is bad too.
  if (parsed.Has("--stored") && parsed.Has("--zstd")) {
    return UsageError(io, "pack", "choose --stored or --zstd, not both");
  }
  std::int32_t level = kDefaultZstdLevel;
  // The parse comes first, so `level` is compared only after it holds a number: "max" fails in
  // ParseInt32, "0" fails the lower bound. Without --zstd the default stands unchecked. The upper
  // bound is asked of the library, and the message shows the same bound.
  if (parsed.Has("--zstd") && (!ParseInt32(parsed.Value("--zstd"), &level) || level < 1 ||
                               level > platform::ZstdMaxLevel())) {
    return UsageError(io, "pack",
                      "--zstd takes a level from 1 to " + std::to_string(platform::ZstdMaxLevel()));
  }
  const ContainerKind kind = parsed.Has("--stored") ? ContainerKind::kStored : ContainerKind::kZstd;
  const std::string& in = parsed.positionals[0];
  const std::string& out = parsed.positionals[1];

  std::string content;
  // An unreadable IN exits with kExitFailed here, unlike in check-manifest and diff, which answer
  // it through CannotRun.
  if (!platform::ReadWholeFile(in, &content)) return Failure(io, "pack", CannotRead(in));
  // The reader unpacks once: a container inside a container would reach it
  // still packed.
  if (IsPackedContainer(content)) return Failure(io, "pack", in + " is already a packed container");
  std::string container;
  if (!BuildContainer(content, kind, level, &container, &error)) {
    return Failure(io, "pack", in + ": " + error);
  }
  // Unpack replaces the bytes it is given, so it works on a copy and `container` stays intact for
  // writing. Comparing the content as well catches a container that unpacks without an error but
  // to different bytes.
  std::vector<std::uint8_t> check(container.begin(), container.end());
  if (!Unpack(&check) || std::string(check.begin(), check.end()) != content) {
    return Failure(io, "pack", in + ": the launcher would not read the container back");
  }
  if (!WriteCommandOutput(io, out, container, &error)) return Failure(io, "pack", error);
  SummaryStream(io, out) << "packed " << in << " into " << out << ": " << content.size() << " -> "
                         << container.size() << " bytes ("
                         << (kind == ContainerKind::kStored
                                 ? std::string("QZT1, stored")
                                 : "QZT2, zstd level " + std::to_string(level))
                         << ")\n";
  return kExitOk;
}

int RunUnpackCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  if (!ParseArguments(args, {}, &parsed, &error)) {
    return UsageError(io, "unpack", error);
  }
  if (parsed.help) {
    io.out << kUnpackUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 2) {
    return UsageError(io, "unpack", "give IN and OUT");
  }
  const std::string& in = parsed.positionals[0];
  const std::string& out = parsed.positionals[1];
  std::string bytes;
  if (!platform::ReadWholeFile(in, &bytes)) return Failure(io, "unpack", CannotRead(in));
  // The size test turns away a file that has the magic but not a full header, such as the four
  // bytes "QZT2" alone. It is reported as no container, not as a damaged one.
  if (bytes.size() < kContainerHeaderSize || !IsPackedContainer(bytes)) {
    return Failure(io, "unpack", in + " is not a packed container");
  }
  // Unpacking happens in a copy because the summary still needs the first four bytes of the packed
  // form to name its kind.
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  if (!Unpack(&data)) {
    return Failure(io, "unpack", in + " is a damaged packed container; nothing written");
  }
  // A view into `data`, not a copy: `data` must stay alive and unchanged until the output is
  // written.
  const std::string_view content(reinterpret_cast<const char*>(data.data()), data.size());
  if (!WriteCommandOutput(io, out, content, &error)) return Failure(io, "unpack", error);
  SummaryStream(io, out) << "unpacked " << in << " (" << bytes.substr(0, 4) << ") into " << out
                         << ": " << data.size() << " bytes\n";
  return kExitOk;
}

}  // namespace miren::tools
