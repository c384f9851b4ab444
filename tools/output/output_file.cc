#include "tools/output/output_file.h"

#include "platform/files.h"
#include "platform/terminal.h"
#include "tools/output/output_text.h"

namespace miren::tools {

std::string DescribeOutputProblem(const std::string& path) {
  if (IsStandardOutput(path)) return {};
  platform::FileAttributes attributes;
  if (!platform::GetFileAttributes(path, &attributes)) return {};
  if (attributes.isFolder)
    return path + " is a folder; give a file name (or - for standard output)";
  if (attributes.isSpecial) {
    return path +
           " is a device or a named pipe, not a file; give a file name (or - for standard "
           "output)";
  }
  return {};
}

bool WriteCommandOutput(CommandIo& io, const std::string& path, std::string_view bytes,
                        std::string* error) {
  *error = DescribeOutputProblem(path);
  if (!error->empty()) return false;
  if (IsStandardOutput(path)) {
    platform::UseBinaryStandardOutput();
    io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    io.out.flush();
    if (io.out) return true;
    *error = "cannot write to standard output";
    return false;
  }
  if (platform::ReplaceFileContents(path, bytes)) return true;
  *error = CannotWrite(path);
  return false;
}

}  // namespace miren::tools
