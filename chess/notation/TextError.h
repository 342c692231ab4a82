#pragma once
// How the readers of chess texts (FEN, SAN, PGN) fail: the reason in the
// caller's `error`, and false as the answer.

#include <string>
#include <utility>

namespace zelkor {

inline bool Fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
}

} // namespace zelkor
