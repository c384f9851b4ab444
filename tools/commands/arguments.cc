#include "tools/commands/arguments.h"

#include <charconv>

#include "tools/output/json_writer.h"

namespace miren::tools {
namespace {

const OptionRule* FindRule(const std::vector<OptionRule>& rules, std::string_view name) {
  for (const OptionRule& rule : rules) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

}  // namespace

std::string ParsedArguments::Value(const std::string& name, const std::string& fallback) const {
  const auto it = options.find(name);
  return it == options.end() || it->second.empty() ? fallback : it->second.front();
}

const std::vector<std::string>& ParsedArguments::Values(const std::string& name) const {
  static const std::vector<std::string> kNone;
  const auto it = options.find(name);
  return it == options.end() ? kNone : it->second;
}

bool ParseArguments(const Arguments& args, const std::vector<OptionRule>& rules,
                    ParsedArguments* parsed, std::string* error) {
  *parsed = ParsedArguments();
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed->positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed->help = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool hasInlineValue = false;
    const size_t equals = arg.find('=');
    if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      hasInlineValue = true;
    }
    const OptionRule* rule = FindRule(rules, name);
    if (rule == nullptr) {
      *error = "unknown option " + name;
      return false;
    }
    if (!rule->takesValue && hasInlineValue && !rule->inlineValue) {
      *error = "option " + name + " takes no value";
      return false;
    }
    if (rule->takesValue && !hasInlineValue) {
      if (i + 1 == args.size()) {
        *error = "option " + name + " needs a value";
        return false;
      }
      value = args[++i];
    }
    std::vector<std::string>& values = parsed->options[name];
    if (!rule->repeatable && !values.empty()) {
      *error = "option " + name + " given twice";
      return false;
    }
    values.push_back(value);
  }
  return true;
}

bool ParseInt32(std::string_view text, std::int32_t* value) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return problem == std::errc() && end == text.data() + text.size();
}

bool AsksForJson(const Arguments& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--json") return true;
  }
  return false;
}

int Fail(CommandIo& io, std::string_view command, int exitCode, std::string_view error) {
  io.err << "patchtool " << command << ": " << error << "\n";
  if (io.json) {
    JsonWriter json(io.out);
    json.BeginObject();
    json.Key("command").String(command);
    json.Key("exit").Number(exitCode);
    json.Key("error").String(error);
    json.EndObject();
    json.Finish();
  }
  return exitCode;
}

int UsageError(CommandIo& io, std::string_view command, std::string_view error) {
  return Fail(
      io, command, kExitUsage,
      std::string(error) + " (patchtool " + std::string(command) + " --help shows the usage)");
}

int Failure(CommandIo& io, std::string_view command, std::string_view error) {
  return Fail(io, command, kExitFailed, error);
}

int CannotRun(CommandIo& io, std::string_view command, std::string_view error) {
  return Fail(io, command, kExitUsage, error);
}

}  // namespace miren::tools
