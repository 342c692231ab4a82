#pragma once
// The player's options as a text file a person can read and edit: one
// "Key = Value" line for each line of the options list, with the words the
// list shows ("Difficulty = Medium"), and the few settings kept beside them
// (the classic board's side below, its last style, the launcher's full
// screen tick). Lines may come in any order; a key that is missing, unknown
// or has a value it cannot take leaves that setting at its default alone.

#include <string>
#include <string_view>
#include <vector>

#include "game/logic/Records.h"

namespace zelkor::game {

// What the file keeps.
struct TKeptOptions {
    TGameOptions Options;
    bool FullScreen = true;  // the launcher's box, ticked at first
    bool operator==(const TKeptOptions&) const = default;
};

// The options and the full-screen tick as first set.
TKeptOptions DefaultKeptOptions();

std::string WriteOptionsText(const TKeptOptions& kept);

// Reads `text` over the defaults. False, with the reason, for text that is
// not an options file (a line that is neither a comment nor "Key = Value",
// or no known key at all): `kept` is then the defaults. `ignored` names
// the keys left at their defaults for being unknown or out of range.
bool ReadOptionsText(std::string_view text, TKeptOptions& kept, std::string& why,
                     std::vector<std::string>* ignored = nullptr);

} // namespace zelkor::game
