// The installers' templates, kept as files under packaging/ in the source
// tree and built into patchtool, so it needs nothing beside it.
#pragma once

#include <string_view>

namespace miren::tools {

// The text of "windows/installer.nsi", "windows/sign-file",
// "linux/setup.sh" or "linux/uninstall.sh"; empty for any other name.
std::string_view PackagingTemplate(std::string_view name);

}  // namespace miren::tools
