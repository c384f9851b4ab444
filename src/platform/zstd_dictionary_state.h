// What a decoder dictionary holds, for the frame decoder beside it; no core
// code includes this.
#pragma once

#include <zstd.h>

namespace miren::platform {

struct ZstdDecoderDictionaryState {
  ~ZstdDecoderDictionaryState();
  ZSTD_DDict* ddict = nullptr;
};

}  // namespace miren::platform
