#include "ui/render/status_texts.h"

namespace miren {

std::string_view ShortStatusText(FailureKind kind) {
  for (const StatusShortForm& row : kStatusShortForms) {
    if (row.kind == kind) return row.text;
  }
  return ShortStatusText(FailureKind::kOther);
}

}  // namespace miren
