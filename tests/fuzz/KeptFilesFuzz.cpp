// Arbitrary contents of the files the game keeps: as its options, a text
// is either refused with a reason and the defaults, or read into options
// that write back as a file that reads the same; as the game in progress,
// refused with a reason or read; as the finished games, cut where its
// complete games end, inside the text, and counted without a fault.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/keeping/GamesFile.h"
#include "game/keeping/KeptText.h"
#include "game/keeping/OptionsText.h"
#include "game/keeping/SavedGame.h"

using namespace zelkor;
using namespace zelkor::game;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)IsKeptText(text);

    TKeptOptions options;
    std::string why;
    if (ReadOptionsText(text, options, why)) {
        TKeptOptions again;
        if (!ReadOptionsText(WriteOptionsText(options), again, why) || !(again == options)) std::abort();
    } else if (why.empty() || !(options == DefaultKeptOptions())) {
        std::abort();  // a refusal says why and leaves the defaults
    }

    TSavedGame saved;
    why.clear();
    if (!ReadSavedGame(text, saved, why) && why.empty()) std::abort();

    const size_t complete = CompleteGamesLength(text);
    if (complete > text.size()) std::abort();
    TGamesTally tally;
    tally.AddGames(text);
    tally.AddGames(std::string_view(text).substr(0, complete));
    return 0;
}
