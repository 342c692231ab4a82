// The clipboard on Windows: SDL's, which reads a text of any size at once.
#include "platform/sdl/Clipboard.h"

#include "platform/sdl/SdlClipboard.h"

namespace zelkor {

bool SetClipboardText(const std::string& text, std::string& error) { return sdl_clipboard::Put(text, error); }

bool ReadClipboardText(size_t limit, std::string& text, std::string& error) {
    return sdl_clipboard::Take(limit, text, error);
}

} // namespace zelkor
