#include "platform/sdl/Clipboard.h"

#include <SDL.h>

namespace zelkor {

bool SetClipboardText(const std::string& text, std::string& error) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

std::string ClipboardText() {
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    std::string result(text);
    SDL_free(text);
    return result;
}

} // namespace zelkor
