#pragma once
// What the program does when it must end at once on the main thread (its
// display lost) and no destructor will run: its last words, said once,
// such as writing what it keeps between runs.

#include <functional>

namespace zelkor {

// Sets (empty: clears) the last words.
void SetLastWords(std::function<void()> words);

// Says them once; a failure in them is passed over, the program ending anyway.
void SayLastWords();

} // namespace zelkor
