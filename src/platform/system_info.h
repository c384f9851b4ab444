// Facts about the machine the process runs on.
#pragma once

namespace miren::platform {

// Processors this process may run on (its affinity, not the machine's total);
// at least 1.
unsigned ProcessorCount();

}  // namespace miren::platform
