#pragma once
// How a gentle level chooses its moves (see Levels.h).

namespace zelkor {

struct TGentleness {
    int Depth = 1;           // how far it looks when it looks properly
    int ShallowPercent = 0;  // how often it judges every move by where it lands, replies unseen
    int NoiseCp = 0;         // the spread, in centipawns, of its misjudgement of each move
    int AnswerMs = 0;        // the least time an answer takes in the game
};

} // namespace zelkor
