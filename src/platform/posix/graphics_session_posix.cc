#include "platform/graphics_session.h"

namespace miren::platform {

// cairo, pango and fontconfig set themselves up on first use and need no
// process-wide start-up or shut-down call on this target.
GraphicsSession::GraphicsSession() = default;
GraphicsSession::~GraphicsSession() = default;

}  // namespace miren::platform
