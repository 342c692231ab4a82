#include "platform/sdl/VideoSession.h"

#include <SDL2/SDL.h>

#include "platform/sdl/DisplayErrors.h"

namespace zelkor {

TVideoSession::TVideoSession() {
    started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    x11_ = started_ && WatchDisplayErrors(SDL_GetCurrentVideoDriver());
}

TVideoSession::~TVideoSession() {
    // On X the connections are left for the end of the process to close.
    // Closing them puts Xlib's own error handler back first and then reads
    // what the display still has to say; a request it refused late (a
    // wake-up sent to a window that had just closed, on SDL's second
    // connection) would then end the program with status 1 after a quit.
    if (started_ && !x11_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace zelkor
