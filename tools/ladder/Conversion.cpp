#include "tools/ladder/Conversion.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "chess/ChessEngine.h"
#include "tools/ladder/Referee.h"

namespace zelkor::ladder {

namespace {

constexpr std::array<TConversionStart, 10> kStarts = {{
    {"8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1", "KQK"},
    {"8/8/3k4/8/8/8/8/KQ6 w - - 0 1", "KQK"},
    {"6Q1/8/8/8/3k4/8/8/K7 w - - 0 1", "KQK"},
    {"K7/8/8/8/4k3/8/8/6Q1 w - - 0 1", "KQK"},
    {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", "KRK"},
    {"8/8/3k4/8/8/8/8/KR6 w - - 0 1", "KRK"},
    {"7R/8/8/8/3k4/8/8/K7 w - - 0 1", "KRK"},
    {"K7/8/8/8/4k3/8/8/7R w - - 0 1", "KRK"},
    {"8/1k6/8/8/8/8/6K1/7R w - - 0 1", "KRK"},
    {"8/8/8/8/8/8/1k6/R6K w - - 0 1", "KRK"},
}};

// The fifty-move limit: White's fiftieth move is ply 99.
constexpr int kMaxPlies = 99;

} // namespace

std::span<const TConversionStart> ConversionStarts() { return kStarts; }

std::optional<int> PliesToMate(const TConversionStart& start, Level level, bool fullRules) {
    FenPosition position;
    std::string error;
    if (!ParseFen(start.Fen, position, error)) throw TFault("bad start " + std::string(start.Fen) + ": " + error);
    TReferee referee;
    referee.NewGameFrom(position);
    TChessEngine engine;
    std::mt19937_64 random(7);
    while (!referee.Ended() && referee.Plies() < kMaxPlies) {
        const TPositionView view = referee.View();
        engine.LoadPosition(view.Cells, view.WhiteToMove, view.Castling, view.EnPassant);
        engine.SetFullRules(fullRules);
        engine.SetGameHistory(fullRules ? view.HistoryKeys : std::vector<uint64_t>{});
        const engine::EngineMove move = ChooseLevelMove(engine, view.WhiteToMove ? level : Level::Easy, random);
        if (!referee.Play(move))
            throw TFault("the board refuses " + MoveText(move) + " in " + referee.Fen() + " (from " +
                         std::string(start.Fen) + ")");
    }
    if (referee.End() == TGameEnd::Mate && referee.Result() > 0) return referee.Plies();
    return std::nullopt;
}

void PrintConversionTable() {
    std::printf("| level | full rules | KQK mated | plies (median, most) | KRK mated | plies (median, most) |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const TLevelInfo& level : AllLevels())
        for (const bool fullRules : {false, true}) {
            std::string row = "| " + std::string(level.Name) + " | " + (fullRules ? "on" : "off");
            for (const std::string_view material : {"KQK", "KRK"}) {
                std::vector<int> plies;
                int starts = 0;
                for (const TConversionStart& start : kStarts) {
                    if (start.Material != material) continue;
                    ++starts;
                    if (const std::optional<int> n = PliesToMate(start, level.Id, fullRules)) plies.push_back(*n);
                }
                std::sort(plies.begin(), plies.end());
                row += " | " + std::to_string(plies.size()) + " of " + std::to_string(starts) + " | " +
                       (plies.empty() ? std::string("-")
                                      : std::to_string(plies[plies.size() / 2]) + ", " + std::to_string(plies.back()));
            }
            std::printf("%s |\n", row.c_str());
            std::fflush(stdout);
        }
}

} // namespace zelkor::ladder
