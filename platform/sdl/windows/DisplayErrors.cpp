// On Windows the window system reports its errors through the calls that
// meet them; there are no handlers of its own to replace.
#include "platform/sdl/DisplayErrors.h"

namespace zelkor {

bool WatchDisplayErrors(const char*) { return false; }

} // namespace zelkor
