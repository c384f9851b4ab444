/*
 * Turns a launcher.ini entry into a picture placement. The numbers are scanned into local
 * variables first, and only the finite leading ones replace the struct's defaults.
 */
#include "config/background_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace miren {

BackgroundPlacement ParseBackgroundPlacement(std::string_view value) {
  BackgroundPlacement placement;
  const std::string text(value);
  float fields[3];
  int flip = 0;
  const int read =
      std::sscanf(text.c_str(), "%f , %f , %f , %d", &fields[0], &fields[1], &fields[2], &flip);
  float* targets[3] = {&placement.focusX, &placement.focusY, &placement.zoom};
  // Empty text makes sscanf return a negative EOF, so nothing is copied; "0.2 , 0.4" gives 2 and
  // zoom stays 1.
  for (int i = 0; i < std::min(read, 3); ++i) {
    // "nan" and "inf" read as numbers but place nothing anywhere.
    if (!std::isfinite(fields[i])) return placement;
    *targets[i] = fields[i];
  }
  if (read == 4) placement.flip = flip;
  return placement;
}

BackgroundPlacement ReadBackgroundPlacement(const CIniDocument& settings,
                                            std::string_view backgroundName) {
  return ParseBackgroundPlacement(settings.GetString("Backgrounds", backgroundName, ""));
}

}  // namespace miren
