#include "platform/file_copy.h"

#include <memory>
#include <vector>

#include "platform/file_copy_parts.h"
#include "platform/system_error.h"

namespace miren::platform {
namespace {

constexpr std::size_t kCopyBlockBytes = 262144;

// The texts are made at once, while the system's last error is still the
// one that made the call fail.
bool CannotRead(const std::string& from, std::string* error) {
  *error = "cannot read " + from + ": " + LastSystemErrorText();
  return false;
}

bool CannotWrite(const std::string& to, std::string* error) {
  *error = "cannot write " + to + ": " + LastSystemErrorText();
  return false;
}

}  // namespace

bool CopyToNewFile(const std::string& from, const std::string& to, const CopyBlock& onBlock,
                   std::string* error) {
  CopySourceProblem problem = CopySourceProblem::kNone;
  const std::unique_ptr<CopySource> source = OpenCopySource(from, &problem);
  if (!source) {
    if (problem != CopySourceProblem::kNotRegular) return CannotRead(from, error);
    *error = "cannot read " + from + ": not a regular file";
    return false;
  }
  const std::unique_ptr<NewFile> copy = source->CreateCopy(to);
  if (!copy) return CannotWrite(to, error);
  std::vector<char> block(kCopyBlockBytes);
  for (;;) {
    std::size_t got = 0;
    if (!source->Read(block.data(), block.size(), &got)) return CannotRead(from, error);
    if (got == 0) break;
    if (!copy->Write(block.data(), got)) return CannotWrite(to, error);
    if (onBlock) onBlock(std::string_view(block.data(), got));
  }
  return copy->Keep() || CannotWrite(to, error);
}

bool WriteNewFile(const std::string& to, std::string_view contents, std::string* error) {
  const std::unique_ptr<NewFile> file = CreateNewFile(to);
  if (!file || !file->Write(contents.data(), contents.size()) || !file->Keep()) {
    return CannotWrite(to, error);
  }
  return true;
}

}  // namespace miren::platform
