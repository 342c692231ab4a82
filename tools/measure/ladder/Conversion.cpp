/*
 * Measures how well each level mates a lone king with king and queen or with king and rook. Starts
 * come from the fixed list and from rejection sampling of random squares, which FenOf turns into
 * FEN. PliesToMate plays one start through the referee, with White at the tested level and Black
 * at Easy. PrintConversionTable runs every start at every level, with full rules off and then on,
 * and prints one Markdown row for each pair.
 */
#include "tools/measure/ladder/Conversion.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "chess/play/MoveChooser.h"
#include "tools/measure/ladder/Referee.h"

namespace zelkor::ladder {

namespace {

// Four KQK and six KRK starts. PrintConversionTable copies this list before adding the random
// starts.
const std::vector<TConversionStart> kStarts = {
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
};

// The fifty-move limit: White's fiftieth move is ply 99.
constexpr int kMaxPlies = 99;

// Squares count from a8 = 0 along each rank, so the file is the remainder and the rank is the
// quotient. For example, square 12 is file 4, rank index 1, which is e7.
int FileOf(int square) { return square % 8; }
int RankOf(int square) { return square / 8; }

// Whether a queen (diagonals too) or a rook on `piece` attacks `target`,
// with `blocker` the only other piece that can stand between.
bool Attacks(int piece, bool diagonals, int target, int blocker) {
    // Walks one square at a time from `piece` toward `target` along their shared line, and any
    // visited square equal to `blocker` breaks the line. For example, piece 0 (a8) and target 63
    // (h1) give df = dr = 7 and steps of +1, +1, visiting 9, 18, ..., 54. Adjacent squares visit
    // nothing and so always attack.
    const int df = FileOf(target) - FileOf(piece), dr = RankOf(target) - RankOf(piece);
    const bool straight = df == 0 || dr == 0;
    const bool diagonal = df == dr || df == -dr;
    // A rook ignores diagonal alignment. An offset that is neither straight nor diagonal, such as
    // df 1 and dr 2, is never an attack.
    if (!(straight || (diagonals && diagonal))) return false;
    const int stepF = (df > 0) - (df < 0), stepR = (dr > 0) - (dr < 0);
    for (int f = FileOf(piece) + stepF, r = RankOf(piece) + stepR; f != FileOf(target) || r != RankOf(target);
         f += stepF, r += stepR)
        if (r * 8 + f == blocker) return false;
    return true;
}

// FEN of White's king, White's `piece` ('Q' or 'R') and Black's king on
// squares 0..63 (a8..h1), White to move.
std::string FenOf(int whiteKing, int piece, char pieceLetter, int blackKing) {
    // Runs of empty squares (letter 0) add up and are written as one digit before the next piece
    // and at the end of the rank. A rank holding only a king on file 4 gives "4K3".
    std::string fen;
    for (int rank = 0; rank < 8; ++rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int square = rank * 8 + file;
            const char letter = square == whiteKing ? 'K' : square == piece ? pieceLetter : square == blackKing ? 'k' : 0;
            if (!letter) {
                ++empty;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += letter;
        }
        if (empty) fen += char('0' + empty);
        if (rank < 7) fen += '/';
    }
    return fen + " w - - 0 1";
}

} // namespace

const std::vector<TConversionStart>& ConversionStarts() { return kStarts; }

// Draws all queen starts first, then all rook starts. A rejected draw does not count, so the loop
// runs until `perMaterial` starts are accepted, and it makes none when `perMaterial` ≤ 0. The same
// seed always gives the same list.
std::vector<TConversionStart> RandomConversionStarts(int perMaterial, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> square(0, 63);
    std::vector<TConversionStart> starts;
    for (const char letter : {'Q', 'R'})
        for (int made = 0; made < perMaterial;) {
            const int whiteKing = square(random), piece = square(random), blackKing = square(random);
            if (whiteKing == piece || whiteKing == blackKing || piece == blackKing) continue;
            // The kings must differ by more than one in file or in rank. The check test uses
            // White's king as the only piece that can block the attack on Black's king.
            const bool kingsApart = std::abs(FileOf(whiteKing) - FileOf(blackKing)) > 1 ||
                                    std::abs(RankOf(whiteKing) - RankOf(blackKing)) > 1;
            if (!kingsApart || Attacks(piece, letter == 'Q', blackKing, whiteKing)) continue;
            starts.push_back({FenOf(whiteKing, piece, letter, blackKing), letter == 'Q' ? "KQK" : "KRK"});
            ++made;
        }
    return starts;
}

// A start whose FEN does not parse throws TFault before any move is played.
std::optional<int> PliesToMate(const TConversionStart& start, Level level, bool fullRules) {
    FenPosition position;
    std::string error;
    if (!ParseFen(start.Fen, position, error)) throw TFault("bad start " + start.Fen + ": " + error);
    TReferee referee;
    referee.NewGameFrom(position);
    TMoveChooser chooser(7);
    // On each ply the referee's position, history keys and half-move clock are loaded into the
    // chooser, together with `fullRules`. The loop also stops once the referee has counted
    // kMaxPlies plies.
    while (!referee.Ended() && referee.Plies() < kMaxPlies) {
        const TPositionView view = referee.View();
        view.LoadInto(chooser.Position());
        chooser.SetGame(view.HistoryKeys, view.HalfMoveClock, fullRules);
        // Black always plays at Easy, and no limits are set for either side.
        const engine::EngineMove move = chooser.Choose(PlanForLevel(view.WhiteToMove ? level : Level::Easy), {});
        if (!referee.Play(move))
            throw TFault("the board refuses " + MoveText(move) + " in " + referee.Fen() + " (from " +
                         start.Fen + ")");
    }
    // Only a mate won by White counts. Any other end, a Black win, or reaching the ply limit
    // returns nothing.
    if (referee.End() == TGameEnd::Mate && referee.Result() > 0) return referee.Plies();
    return std::nullopt;
}

// Rows go level by level, with full rules off and then on. Each cell counts the mated starts of
// that material out of those tried.
void PrintConversionTable(int randomPerMaterial, uint64_t seed) {
    std::vector<TConversionStart> starts = kStarts;
    for (TConversionStart& start : RandomConversionStarts(randomPerMaterial, seed)) starts.push_back(std::move(start));
    std::printf("%zu starts: %zu chosen, %d random of each material (seed %llu)\n\n", starts.size(), kStarts.size(),
                randomPerMaterial, static_cast<unsigned long long>(seed));
    std::vector<std::string> missed;  // with full rules
    std::printf("| level | full rules | KQK mated | plies (median, most) | KRK mated | plies (median, most) |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const TLevelInfo& level : AllLevels())
        for (const bool fullRules : {false, true}) {
            std::string row = "| " + std::string(level.Name) + " | " + (fullRules ? "on" : "off");
            for (const std::string_view material : {"KQK", "KRK"}) {
                std::vector<int> plies;
                int tried = 0;
                for (const TConversionStart& start : starts) {
                    if (start.Material != material) continue;
                    ++tried;
                    if (const std::optional<int> n = PliesToMate(start, level.Id, fullRules))
                        plies.push_back(*n);
                    else if (fullRules)
                        missed.push_back(std::string(level.Name) + ": " + start.Fen);
                }
                // After sorting, the middle element is the median (the upper one for an even
                // count) and the last is the most. Plies 9, 11, 15, 21 give "15, 21".
                std::sort(plies.begin(), plies.end());
                row += " | " + std::to_string(plies.size()) + " of " + std::to_string(tried) + " | " +
                       (plies.empty() ? std::string("-")
                                      : std::to_string(plies[plies.size() / 2]) + ", " + std::to_string(plies.back()));
            }
            std::printf("%s |\n", row.c_str());
            // Flushed after each row so that finished rows appear while later, slower ones are
            // still being played.
            std::fflush(stdout);
        }
    std::printf("\nNot mated with full rules:%s\n", missed.empty() ? " none" : "");
    for (const std::string& line : missed) std::printf("  %s\n", line.c_str());
}

} // namespace zelkor::ladder
