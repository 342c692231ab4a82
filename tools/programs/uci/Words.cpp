/*
 * Splits a protocol line into views of its words, treating runs of spaces, tabs and carriage
 * returns as one break; the views point into the caller's text.
 */
#include "tools/programs/uci/Words.h"

namespace zelkor {

std::vector<std::string_view> Words(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && space(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !space(text[i])) ++i;
        // Trailing separators leave start equal to i, so no empty word is added.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

} // namespace zelkor
