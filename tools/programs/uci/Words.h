#pragma once
// A protocol line's words: separated by spaces and tabs, a carriage return
// counted as a space.

#include <string_view>
#include <vector>

namespace zelkor {

std::vector<std::string_view> Words(std::string_view text);

} // namespace zelkor
