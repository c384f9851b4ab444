#include "tools/release/installer_values.h"

#include <algorithm>

#include "common/text.h"
#include "config/launcher_settings.h"
#include "gamefiles/ini_document.h"
#include "platform/files.h"
#include "tools/output/output_text.h"

namespace miren::tools {
namespace {

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

}  // namespace

bool ReadInstallerValues(const std::string& iniPath, const std::string& title,
                         const std::string& publisher, InstallerValues* values,
                         std::string* error) {
  platform::FileAttributes attributes;
  if (!platform::GetFileAttributes(iniPath, &attributes) || attributes.isFolder) {
    *error = CannotRead(iniPath);
    return false;
  }
  CIniDocument ini;
  if (!ini.Load(iniPath)) {
    *error = CannotRead(iniPath);
    return false;
  }
  if (TrimSpace(ini.GetString("Patch", "Url", "")).empty()) {
    *error =
        iniPath + " has no [Patch] Url: the installed launcher would not know its patch server";
    return false;
  }
  values->title = title;
  if (values->title.empty()) values->title = ini.GetString("Launcher", "ServerName", "");
  if (values->title.empty()) values->title = kDefaultGameTitle;
  values->publisher = publisher.empty() ? values->title : publisher;
  values->version = std::string(TrimSpace(ini.GetString("Launcher", "Version", "")));
  if (values->version.empty()) values->version = kDefaultVersionText;
  for (const auto& [name, text] :
       {std::pair<const char*, const std::string&>{"title", values->title},
        {"publisher", values->publisher},
        {"version", values->version}}) {
    if (HasControlCharacter(text)) {
      *error = std::string("the ") + name + " \"" + Printable(text) +
               "\" holds a control character, which no shortcut or entry can show";
      return false;
    }
  }
  values->fileTitle = FileTitleOf(values->title);
  values->appId = DesktopIdOf(values->title);
  values->numericVersion = NumericVersionOf(values->version);
  return true;
}

std::string FileTitleOf(std::string_view title) {
  std::string name;
  for (char c : title) {
    const auto byte = static_cast<unsigned char>(c);
    const bool refused = byte < 0x20 || byte == 0x7f ||
                         std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
    name.push_back(refused ? '_' : c);
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  return name.empty() ? "Launcher" : name;
}

std::string DesktopIdOf(std::string_view title) {
  std::string id;
  for (char c : title) {
    const char lower = LowerAsciiChar(c);
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      id.push_back(lower);
    } else if (!id.empty() && id.back() != '-') {
      id.push_back('-');
    }
  }
  while (!id.empty() && id.back() == '-') id.pop_back();
  return id.empty() ? "launcher" : id;
}

std::string NumericVersionOf(std::string_view version) {
  std::string result;
  size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    unsigned long number = 0;
    bool digits = false;
    while (pos < version.size() && version[pos] >= '0' && version[pos] <= '9') {
      number = std::min<unsigned long>(number * 10 + (version[pos] - '0'), 65535);
      digits = true;
      ++pos;
    }
    if (part > 0) result.push_back('.');
    result += std::to_string(digits ? number : 0);
    // The next number follows a dot; anything else ends the version.
    if (pos < version.size() && version[pos] == '.') {
      ++pos;
    } else {
      pos = version.size();
    }
  }
  return result;
}

std::string NsisQuoted(std::string_view text) {
  std::string quoted;
  for (char c : text) {
    switch (c) {
      case '$':
        quoted += "$$";
        break;
      case '"':
        quoted += "$\\\"";
        break;
      case '\'':
        quoted += "$\\'";
        break;
      case '`':
        quoted += "$\\`";
        break;
      default:
        quoted.push_back(c);
    }
  }
  return quoted;
}

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

bool FillTemplate(std::string_view text, const std::map<std::string, std::string>& values,
                  std::string* filled, std::string* error) {
  filled->clear();
  size_t pos = 0;
  for (;;) {
    const size_t open = text.find("{{", pos);
    if (open == std::string_view::npos) break;
    const size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    const std::string name(text.substr(open + 2, close - open - 2));
    const auto it = values.find(name);
    if (it == values.end()) {
      *error = "the template has no value for {{" + name + "}}";
      return false;
    }
    filled->append(text.substr(pos, open - pos));
    filled->append(it->second);
    pos = close + 2;
  }
  filled->append(text.substr(pos));
  return true;
}

}  // namespace miren::tools
