#pragma once
// The clipboard as SDL has it, shared by each window system's own
// clipboard (x11/Clipboard.cpp, windows/Clipboard.cpp).

#include <cstddef>
#include <string>

namespace zelkor::sdl_clipboard {

bool Put(const std::string& text, std::string& error);
bool Take(size_t limit, std::string& text, std::string& error);
// The reason a text longer than `limit` bytes is refused.
std::string TooLong(size_t limit);

} // namespace zelkor::sdl_clipboard
