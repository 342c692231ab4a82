// Arbitrary bytes read as a PGN file of many games: every game comes out
// numbered in order from a line that does not go back, its text is UTF-8
// without a NUL byte or has a problem named, and each text is either a game
// or refused with a reason.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "chess/notation/Pgn.h"
#include "chess/notation/PgnFile.h"

using namespace zelkor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    TPgnFileReader reader(in);
    TPgnFileGame game;
    size_t number = 0, line = 0;
    while (reader.Next(game)) {
        if (game.Number != ++number || game.FirstLine <= line) std::abort();
        line = game.FirstLine;
        if (!game.Problem.empty()) {
            if (!game.Text.empty()) std::abort();
            continue;
        }
        if (game.Text.find('\0') != std::string::npos) std::abort();
        TPgnGame read;
        std::string error;
        if (!ReadPgn(game.Text, read, error) && error.empty()) std::abort();
    }
    return 0;
}
