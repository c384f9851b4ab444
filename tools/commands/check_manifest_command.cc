/*
 * Reads one manifest file, has it judged as the launcher would, and prints the findings as text or
 * JSON. The report comes first and the exit code is decided from the same result afterwards, so a
 * refused manifest still shows its counts and dropped lines. Errors found before the report may
 * answer in JSON themselves; once it is out, they go to the error stream only.
 */
#include "platform/files.h"
#include "tools/command.h"
#include "tools/commands/arguments.h"
#include "tools/output/json_writer.h"
#include "tools/output/output_text.h"
#include "tools/release/manifest_check.h"

namespace miren::tools {
namespace {

constexpr char kCheckManifestUsage[] =
    "usage: patchtool check-manifest FILE [--strict] [--json]\n"
    "\n"
    "Reads FILE with the launcher's own parser and prints its version, maintenance\n"
    "flag and counts, and every line the launcher drops or ignores, with its line\n"
    "number and the reason. Exits with 1 when the launcher refuses the manifest\n"
    "(no \"version\" line, longer than it reads, one path listed with two digests,\n"
    "a file named like another's download) and 2 when FILE cannot be read.\n"
    "\n"
    "  --strict  also exit with 1 when a line is dropped or two entries name the\n"
    "            same file (the launcher compares paths without case)\n"
    "  --json    print one JSON document with the same facts instead\n";

}  // namespace

int RunCheckManifestCommand(const Arguments& args, CommandIo& io) {
  ParsedArguments parsed;
  std::string error;
  io.json = AsksForJson(args);
  if (!ParseArguments(args, {{"--strict", false}, {"--json", false}}, &parsed, &error)) {
    return UsageError(io, "check-manifest", error);
  }
  if (parsed.help) {
    io.out << kCheckManifestUsage;
    return kExitOk;
  }
  if (parsed.positionals.size() != 1) {
    return UsageError(io, "check-manifest", "give exactly one FILE");
  }
  const std::string& path = parsed.positionals[0];
  std::string text;
  if (!platform::ReadWholeFile(path, &text)) {
    return CannotRun(io, "check-manifest", CannotRead(path));
  }
  const ManifestCheck check = CheckManifestText(text);
  if (parsed.Has("--json")) {
    JsonWriter json(io.out);
    json.BeginObject();
    json.Key("file").String(path);
    WriteManifestCheckJson(check, json);
    json.EndObject();
    json.Finish();
  } else {
    PrintManifestCheck(check, false, io.out);
  }
  // The document above already says why.
  io.json = false;
  // A rejection fails with or without --strict, and is tested first so that its reason is the one
  // printed.
  if (check.rejection.rejected()) {
    return Failure(io, "check-manifest", DescribeRejection(check.rejection, path));
  }
  const std::size_t dropped = check.DroppedLines();
  // Dropped lines and clashes each suffice: one dropped line and no clash fails, and the message
  // then names both counts, 1 and 0. Ignored lines with an unknown keyword are not part of this
  // test.
  if (parsed.Has("--strict") && (dropped > 0 || !check.clashes.empty())) {
    return Failure(io, "check-manifest",
                   "--strict: " + CountOf(dropped, "line") + " dropped, " +
                       CountOf(check.clashes.size(), "entry", "entries") +
                       " naming a file listed before");
  }
  return kExitOk;
}

}  // namespace miren::tools
