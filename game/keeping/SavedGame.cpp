/*
 * Writes the game in progress as PGN with extra Zelkor tags for the player's side, the difficulty,
 * the depth, the rules and the clocks. Reading checks each of those tags and returns the game
 * without them. FinishedGameRecord writes a game for games.pgn without those tags, ending in one
 * blank line.
 */
#include "game/keeping/SavedGame.h"

#include <charconv>

#include "game/logic/GameText.h"

namespace zelkor::game {

namespace {

constexpr std::string_view kPlayer = "ZelkorPlayer";
constexpr std::string_view kDifficulty = "ZelkorDifficulty";
constexpr std::string_view kDepth = "ZelkorDepth";
constexpr std::string_view kFullRules = "ZelkorFullRules";
constexpr std::string_view kClocks = "ZelkorClocks";
constexpr std::string_view kTurnClocks = "ZelkorTurnClocks";

// The longest a clock may read: ten years of seconds.
constexpr int kMaxSeconds = 10 * 366 * 24 * 3600;

// Whole numbers separated by spaces or ':'; false for anything else.
bool ReadNumbers(std::string_view text, std::vector<int>& numbers) {
    numbers.clear();
    size_t i = 0;
    while (i < text.size()) {
        // Spaces and ':' are both separators and runs of them are skipped, so "12:340:295" and "12
        // 340 295" give the same numbers; empty text gives none and succeeds.
        if (text[i] == ' ' || text[i] == ':') {
            ++i;
            continue;
        }
        int value = 0;
        // from_chars takes no '+' and stops at any other non-digit, so "1.5" fails at the '.';
        // "-3" parses but fails the bound check, as does a value past 316,224,000.
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
        if (error != std::errc() || value < 0 || value > kMaxSeconds) return false;
        numbers.push_back(value);
        i = size_t(end - text.data());
    }
    return true;
}

} // namespace

std::string WriteSavedGame(const TChessBoard& board, const TSceneState& state, std::string_view date) {
    // The moves and position are taken from the board as they stand now.
    return WriteSavedGame(board.MovesPlayed(), board.State(), state, date);
}

std::string WriteSavedGame(const std::vector<TPlayedMove>& played, const TBoardState& current, const TSceneState& state,
                           std::string_view date) {
    TPgnGame game = GameOfMoves(played, current, state, date);
    const TGameOptions& o = state.Options;
    game.SetTag(kPlayer, IsWhite(SideOfSign(PlayerSide(o))) ? "White" : "Black");
    game.SetTag(kDifficulty, std::to_string(o.Difficulty));
    game.SetTag(kDepth, std::to_string(o.DepthChoice));
    game.SetTag(kFullRules, o.FullRules == OnOff::On ? "Yes" : "No");
    // Example: 340 seconds for White and 295 for Black give the tag "340 295".
    game.SetTag(kClocks, std::to_string(state.Record.WhiteSeconds) + " " + std::to_string(state.Record.BlackSeconds));
    std::string turns;
    for (const TSceneState::TTurnClocks& t : state.TurnClocks) {
        if (!turns.empty()) turns += ' ';
        // Each turn becomes "ply:white:black", joined by single spaces; with no turns the tag is
        // empty.
        turns += std::to_string(t.Ply) + ":" + std::to_string(t.WhiteSeconds) + ":" + std::to_string(t.BlackSeconds);
    }
    game.SetTag(kTurnClocks, turns);
    return WritePgn(game);
}

bool ReadSavedGame(std::string_view text, TSavedGame& out, std::string& why) {
    // Filled in a local and moved into `out` only at the end, so `out` is left untouched whenever
    // false is returned.
    TSavedGame saved;
    if (!ReadPgn(text, saved.Game, why)) return false;
    const std::string player = saved.Game.Tag(kPlayer);
    if (player != "White" && player != "Black") {
        why = "it is not a game in progress of this game (no " + std::string(kPlayer) + " tag)";
        return false;
    }
    saved.Player = player == "White" ? Side::White : Side::Black;
    std::vector<int> numbers;
    const std::string difficulty = saved.Game.Tag(kDifficulty);
    if (!ReadNumbers(difficulty, numbers) || numbers.size() != 1 || numbers[0] < 1 || numbers[0] > 7) {
        why = "its level \"" + difficulty + "\" is not one the game has";
        return false;
    }
    saved.Difficulty = numbers[0];
    const std::string depth = saved.Game.Tag(kDepth);
    // ReadNumbers has already refused negative numbers, so the depth read is 0 to 10.
    if (!ReadNumbers(depth, numbers) || numbers.size() != 1 || numbers[0] > 10) {
        why = "its depth \"" + depth + "\" is not one the game has";
        return false;
    }
    saved.DepthChoice = numbers[0];
    const std::string rules = saved.Game.Tag(kFullRules);
    if (rules != "Yes" && rules != "No") {
        why = "its rules \"" + rules + "\" are not Yes or No";
        return false;
    }
    saved.FullRules = rules == "Yes" ? OnOff::On : OnOff::Off;
    const std::string clocks = saved.Game.Tag(kClocks);
    if (!ReadNumbers(clocks, numbers) || numbers.size() != 2) {
        why = "its clocks \"" + clocks + "\" are not two numbers of seconds";
        return false;
    }
    saved.WhiteSeconds = numbers[0];
    saved.BlackSeconds = numbers[1];
    const std::string turns = saved.Game.Tag(kTurnClocks);
    // An empty tag gives no numbers and passes as no turn clocks; triples are taken three numbers
    // at a time, whatever separated them.
    if (!ReadNumbers(turns, numbers) || numbers.size() % 3 != 0) {
        why = "its turn clocks are not groups of three numbers";
        return false;
    }
    for (size_t i = 0; i < numbers.size(); i += 3) saved.TurnClocks.push_back({numbers[i], numbers[i + 1], numbers[i + 2]});
    // Our tags stay out of the game as others see it.
    std::erase_if(saved.Game.Tags, [](const TPgnTag& tag) { return tag.Name.starts_with("Zelkor"); });
    out = std::move(saved);
    return true;
}

std::string FinishedGameRecord(const TPgnGame& game) {
    // A copy, so the caller's game keeps its Zelkor tags.
    TPgnGame plain = game;
    std::erase_if(plain.Tags, [](const TPgnTag& tag) { return tag.Name.starts_with("Zelkor"); });
    std::string text = WritePgn(plain);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // Trailing spaces and line ends are cut and exactly "\n\n" added, so the next game appended
    // starts after a blank line, where the games file looks for each "[Event " line.
    return text + "\n\n";
}

} // namespace zelkor::game
