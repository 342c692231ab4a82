#pragma once
// The system clipboard's text.

#include <cstddef>
#include <string>

namespace zelkor {

// Puts `text` on the clipboard; false with the reason when it cannot.
bool SetClipboardText(const std::string& text, std::string& error);
// The clipboard's text, however its owner hands it over (on X, a large
// text comes in increments): true with the text, empty when the clipboard
// holds none; false with the reason when it cannot be read or is longer
// than `limit` bytes.
bool ReadClipboardText(size_t limit, std::string& text, std::string& error);

} // namespace zelkor
