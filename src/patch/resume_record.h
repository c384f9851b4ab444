// What a whole-file download needs to go on where an interrupted one
// stopped: the validator (ETag or Last-Modified) of the answer its ".part"
// came from, kept in "launcher\resume.txt" as lines of
// "<md5> <validator as hex> <path>" until the file is in place.
#pragma once

#include <string>
#include <string_view>

#include "patch/manifest.h"

namespace miren {

// Files smaller than this start over after an interruption.
inline constexpr std::uint64_t kResumeMinBytes = 1u << 20;

// The validator recorded for this file version; empty when there is none.
std::string LoadResumeValidator(std::string_view gameFolder, const ManifestFile& entry);
// Records it (replacing the file's earlier one). Safe from any thread.
void SaveResumeValidator(std::string_view gameFolder, const ManifestFile& entry,
                         std::string_view validator);
// Drops the file's line, if any.
void ForgetResumeValidator(std::string_view gameFolder, const ManifestFile& entry);

// The validator an answer offers for a later If-Range: a strong ETag, or
// else its Last-Modified; empty when it has neither.
std::string ResumeValidatorOf(std::string_view etag, std::string_view lastModified);

}  // namespace miren
