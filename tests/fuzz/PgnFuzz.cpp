// Arbitrary texts pasted as a position or a game: each is either refused
// with a reason or read into a game that, written out, reads back to the
// same start and moves.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chess/notation/Pgn.h"

using namespace zelkor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TPgnGame game;
    std::string error;
    if (!ReadFenOrPgn(text, game, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const std::string written = WritePgn(game);
    TPgnGame again;
    if (!ReadPgn(written, again, error)) {
        std::fprintf(stderr, "cannot read back:\n%s\n%s\n", written.c_str(), error.c_str());
        std::abort();
    }
    if (again.Moves != game.Moves || again.Result != game.Result || again.Start.Placement != game.Start.Placement ||
        again.Start.WhiteToMove != game.Start.WhiteToMove || !(again.Start.Castling == game.Start.Castling))
        std::abort();
    return 0;
}
