#pragma once
// The game's eight sound effects, "sound_1" .. "sound_8", by what the game
// plays them for; the value is the effect's number.

namespace zelkor::game {

enum class SoundCue : int {
    Sound1 = 1,     // never played
    Click = 2,      // an item of the options list, a button of the end-of-game window
    Piece = 3,      // the player picks up a piece; any move lands on its square
    Capture = 4,    // the board reports a capture
    Promotion = 5,  // the player chooses the promotion piece
    Sound6 = 6,     // never played
    Check = 7,      // the board reports check, and again mate
    Sound8 = 8,     // never played
};

} // namespace zelkor::game
