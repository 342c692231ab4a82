// The clipboard on X. SDL puts this program's own copies there and gives
// them back; a text another program owns is read here, also when its owner
// hands it over in increments (SDL reads a single request's worth).
#include "platform/sdl/Clipboard.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <string_view>

#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/x11/SelectionText.h"

namespace zelkor {

namespace {

// SDL's own connection to the X display, through one of its windows;
// nullptr when SDL draws elsewhere or has no window.
Display* SdlDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11") return nullptr;
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (!window) window = SDL_GL_GetCurrentWindow();
    if (!window) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

// The clipboard's owner as SDL's connection sees it (its requests so far
// included); 0 when unknown.
Window ClipboardOwner(Display* d) { return d ? XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False)) : 0; }

// The owner of the clipboard just after this program last put text there.
Window ownCopy = 0;

} // namespace

bool SetClipboardText(const std::string& text, std::string& error) {
    if (!sdl_clipboard::Put(text, error)) return false;
    ownCopy = ClipboardOwner(SdlDisplay());
    return true;
}

bool ReadClipboardText(size_t limit, std::string& text, std::string& error) {
    Display* d = SdlDisplay();
    const Window owner = ClipboardOwner(d);
    // SDL answers for its own copies; it must, since this thread would
    // otherwise wait for itself.
    if (!d || owner == 0 || owner == ownCopy) return sdl_clipboard::Take(limit, text, error);
    const TSelectionText got = ReadSelectionText(DisplayString(d), "CLIPBOARD", limit, std::chrono::seconds(3));
    text.clear();
    switch (got.Result) {
    case TSelectionText::Outcome::Text: text = got.Text; return true;
    case TSelectionText::Outcome::NoText: return true;
    case TSelectionText::Outcome::TooLong: error = sdl_clipboard::TooLong(limit); return false;
    case TSelectionText::Outcome::Failed: error = got.Error; return false;
    }
    return false;
}

} // namespace zelkor
