#include "app/report_file.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace miren {

bool WriteReportFile(std::string_view baseFolder, std::string_view name,
                     const std::vector<std::string>& lines) {
  platform::CreateFolder(platform::NativePath(baseFolder, "launcher"));
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return platform::WriteWholeFile(
      platform::NativePath(baseFolder, "launcher\\" + std::string(name)), text);
}

}  // namespace miren
