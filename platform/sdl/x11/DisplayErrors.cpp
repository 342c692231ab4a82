// The X window system's errors: a lost display ends the program with a
// message, a refused request is named and passed over.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/LastWords.h"
#include "platform/Termination.h"
#include "platform/sdl/DisplayErrors.h"

namespace zelkor {

namespace {

// The display went away (its server ended, a forwarded connection
// dropped, the client was killed): nothing can be drawn any more. The
// program ends at once with a message, without the exit() that Xlib would
// call, whose destructors of statics would race the program's own threads;
// its last words (what it keeps written) come first.
int DisplayLost(Display*) {
    static const char message[] = "Zelkor Chess: the connection to the display was lost\n";
    ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    KillChildProcesses();
    SayLastWords();
    _exit(1);
}

// A request the display refused. Xlib's own handler would end the program;
// one refused request does not stop the game, so it is named and passed over.
int RequestRefused(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "Zelkor Chess: the display refused a request (%s, request %d.%d)\n", text,
                 int(error->request_code), int(error->minor_code));
    return 0;
}

} // namespace

bool WatchDisplayErrors(const char* driver) {
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    XSetIOErrorHandler(DisplayLost);
    XSetErrorHandler(RequestRefused);
    return true;
}

} // namespace zelkor
