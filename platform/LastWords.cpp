/*
 * Keeps the last words in a function-local static, which SetLastWords fills and SayLastWords
 * empties before it calls them.
 */
#include "platform/LastWords.h"

#include <utility>

namespace zelkor {

namespace {

std::function<void()>& Words() {
    static std::function<void()> words;
    return words;
}

} // namespace

void SetLastWords(std::function<void()> words) { Words() = std::move(words); }

void SayLastWords() {
    // They are taken out before the call, so a second call to SayLastWords finds nothing to say.
    std::function<void()> words = std::exchange(Words(), nullptr);
    if (!words) return;
    try {
        words();
    } catch (...) {
    }
}

} // namespace zelkor
