// What the launcher makes of a manifest text, as check-manifest and status
// report it: the record, the lines it drops or ignores and the warnings.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "patch/manifest.h"
#include "patch/manifest_rules.h"
#include "tools/output/json_writer.h"
#include "tools/release/manifest_lines.h"

namespace miren::tools {

struct CaseClash {
  std::string path;   // a later entry
  std::string first;  // the entry it clashes with (the same path, or another case)
};

struct ManifestCheck {
  PatchManifest manifest;
  bool valid = false;  // a "version" line was read
  std::uint64_t bytes = 0;
  std::vector<ManifestLineNote> notes;
  std::vector<CaseClash> clashes;
  bool pruneRefused = false;  // prune or remove lines the launcher will not act on
  std::uint64_t textBytes = 0;
  bool cutByLauncher = false;  // longer than the launcher fetches
  // Why the launcher refuses the whole manifest, when it does: clients
  // cannot update to it.
  ManifestRejection rejection;

  std::size_t DroppedLines() const;
};

ManifestCheck CheckManifestText(std::string_view text);

// "<source>: the launcher refuses it (<its words>)" plus the reason.
std::string DescribeRejection(const ManifestRejection& rejection, std::string_view source);

// The report as text lines: version, maintenance, counts (with every prune
// and remove entry when `listEntries`), then each noted line and warning.
// Everything taken from the manifest is printable.
void PrintManifestCheck(const ManifestCheck& check, bool listEntries, std::ostream& out);

// The same facts as members of the open object of `json`: "valid",
// "version", "maintenance", "files", "bytes", "remove", "prune" (arrays of
// paths), "dropped", "ignored", "warnings" (objects with a "kind"),
// "accepted" and "rejection" (null, or an object with the "kind", the
// "path" at fault and the launcher's "message").
// `moreWarnings` are further kinds the caller found (objects with only a
// "kind").
void WriteManifestCheckJson(const ManifestCheck& check, JsonWriter& json,
                            const std::vector<std::string>& moreWarnings = {});

}  // namespace miren::tools
