#pragma once
// The system clipboard's text.

#include <string>

namespace zelkor {

// Puts `text` on the clipboard; false with the reason when it cannot.
bool SetClipboardText(const std::string& text, std::string& error);
// The clipboard's text; empty when it holds none.
std::string ClipboardText();

} // namespace zelkor
