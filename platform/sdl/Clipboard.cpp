/*
 * Puts text on the system clipboard and takes it back through SDL, freeing SDL's copy and refusing
 * text longer than the limit.
 */
#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>

namespace zelkor::sdl_clipboard {

bool Put(const std::string& text, std::string& error) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

bool Take(size_t limit, std::string& text, std::string& error) {
    text.clear();
    char* got = SDL_GetClipboardText();
    if (!got) return true;
    text = got;
    SDL_free(got);
    if (text.size() <= limit) return true;
    text.clear();
    error = TooLong(limit);
    return false;
}

// The limit is shown in whole megabytes, rounded down: 16777216 gives 16, and a limit under
// 1048576 shows as 0.
std::string TooLong(size_t limit) {
    return "the text is too long (more than " + std::to_string(limit >> 20) + " MB)";
}

} // namespace zelkor::sdl_clipboard
