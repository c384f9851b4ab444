#include "app/report_file.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace miren {
namespace {

std::string ReportPath(std::string_view baseFolder, std::string_view name) {
  return platform::NativePath(baseFolder, "launcher\\" + std::string(name));
}

}  // namespace

bool WriteReportFile(std::string_view baseFolder, std::string_view name,
                     const std::vector<std::string>& lines) {
  platform::CreateFolder(platform::NativePath(baseFolder, "launcher"));
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return platform::ReplaceFileWhole(ReportPath(baseFolder, name), text);
}

void RemoveReportFile(std::string_view baseFolder, std::string_view name) {
  platform::DeleteFile(ReportPath(baseFolder, name));
}

}  // namespace miren
