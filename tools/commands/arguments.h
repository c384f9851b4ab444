// Command-line parsing shared by the subcommands: positional arguments and
// options written "--name value", "--name=value" or "-o value".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/command.h"

namespace miren::tools {

struct OptionRule {
  std::string name;  // with its dashes: "--version", "-o"
  bool takesValue = true;
  bool repeatable = false;
  // For an option without a value: "--name=value" is still accepted.
  bool inlineValue = false;
};

struct ParsedArguments {
  bool help = false;  // --help or -h was given
  std::vector<std::string> positionals;
  std::map<std::string, std::vector<std::string>> options;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  // The value of a single-valued option, or `fallback` when it is absent.
  std::string Value(const std::string& name, const std::string& fallback = "") const;
  const std::vector<std::string>& Values(const std::string& name) const;
};

// False with an error text for an unknown option, a missing value or a
// single-valued option given twice. "--" ends the options.
bool ParseArguments(const Arguments& args, const std::vector<OptionRule>& rules,
                    ParsedArguments* parsed, std::string* error);

// Whole-text decimal integers with an optional sign, inside the type's range.
bool ParseInt32(std::string_view text, std::int32_t* value);

// True when "--json" comes before any "--": a command sets io.json from it
// before parsing, so that even a usage error answers in JSON.
bool AsksForJson(const Arguments& args);

// Prints "patchtool <command>: <error>" on the error stream and, when io.json
// is set, the JSON object {"command", "exit", "error"} on the output stream;
// returns `exitCode`.
int Fail(CommandIo& io, std::string_view command, int exitCode, std::string_view error);

// Fail with the error and where the usage is; returns kExitUsage.
int UsageError(CommandIo& io, std::string_view command, std::string_view error);

// Fail for a release or folder that is wrong; returns kExitFailed.
int Failure(CommandIo& io, std::string_view command, std::string_view error);

// Fail for what could not be checked or run (a server down, a manifest that
// cannot be read, a publish already running); returns kExitUsage.
int CannotRun(CommandIo& io, std::string_view command, std::string_view error);

}  // namespace miren::tools
