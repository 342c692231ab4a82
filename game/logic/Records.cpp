/*
 * Helpers over the scene state and game record: default options, the mapping from difficulty to
 * level and search depth, thread priority, piece drawing data, text shaping for the font and for a
 * width limit, the board to draw (live or a reviewed ply), status texts in order of precedence,
 * the clock, and board offsets.
 */
#include "game/logic/Records.h"

#include <algorithm>
#include <cstdlib>

#include "chess/core/EngineSquares.h"

namespace zelkor::game {

namespace {

// A piece's drawing anchor paired with its display name.
struct TPieceInfo {
    TPieceAnchor Anchor;
    std::string_view Name;
};

// By |code| - 1: Black then White.
const TPieceInfo kBlack[6] = {{{49, 169}, "Black Pawn"},   {{42, 174}, "Black Knight"}, {{39, 174}, "Black Bishop"},
                              {{27, 169}, "Black Rook"},   {{47, 173}, "Black Queen"},  {{54, 174}, "Black King"}};
const TPieceInfo kWhite[6] = {{{43, 171}, "White Pawn"},   {{34, 180}, "White Knight"}, {{28, 175}, "White Bishop"},
                              {{32, 173}, "White Rook"},   {{46, 188}, "White Queen"},  {{35, 173}, "White King"}};

// Positive codes 1..6 are White and negative codes are Black. Any other code, including 0 for an
// empty square, gives null, and the callers below then return a zero anchor or an empty name.
const TPieceInfo* Info(PieceCode code) {
    if (code >= 1 && code <= 6) return &kWhite[code - 1];
    if (code <= -1 && code >= -6) return &kBlack[-code - 1];
    return nullptr;
}

} // namespace

void SetDefaultOptions(TSceneState& state) {
    state.Options = TGameOptions{1, 2, 0, 2, 1, ClassicStyle::Hidden, OnOff::On, OnOff::On, 2, ClassicStyle::Wood, 2, 2};
    state.Record.EngineDepth = 3;
}

std::optional<Level> DifficultyLevel(int difficulty) {
    // Difficulties 2..7 map to named levels; any other value has none, and the depth choice is
    // used instead.
    switch (difficulty) {
    case 2: return Level::Easy;
    case 3: return Level::Medium;
    case 4: return Level::Hard;
    case 5: return Level::Beginner;
    case 6: return Level::Novice;
    case 7: return Level::Master;
    default: return std::nullopt;
    }
}

int EngineDepthOf(const TGameOptions& options) {
    if (const std::optional<Level> level = DifficultyLevel(options.Difficulty)) return LevelInfo(*level).Depth;
    // Without a level, the chosen depth is held to 1..10, so 12 gives 10 and 0 gives 1.
    return std::clamp(options.DepthChoice, 1, 10);
}

TThreadPriority ThinkingPriorityOf(int enginePriority) {
    static constexpr TThreadPriority kPriorities[] = {TThreadPriority::tpLowest, TThreadPriority::tpLower,
                                                      TThreadPriority::tpNormal, TThreadPriority::tpHigher,
                                                      TThreadPriority::tpHighest};
    // The priority is held to 1..5 before indexing, so 0 gives the lowest and 9 the highest.
    return kPriorities[std::clamp(enginePriority, 1, 5) - 1];
}

// Army choice 1 is White; any other value is Black.
int PlayerSide(const TGameOptions& options) { return SideSign(options.ArmyChoice == 1 ? Side::White : Side::Black); }

// White codes 1..6 map to patterns 0..5 and Black codes -1..-6 to 6..11, so -3 gives 8.
int PiecePattern(PieceCode code) { return code > 0 ? code - 1 : std::abs(code) + 5; }

TPieceAnchor PieceAnchor(PieceCode code) {
    const TPieceInfo* info = Info(code);
    return info ? info->Anchor : TPieceAnchor{0, 0};
}

std::string_view PieceName(PieceCode code) {
    const TPieceInfo* info = Info(code);
    return info ? info->Name : std::string_view();
}

std::string InFontLetters(std::string_view text) {
    // The accented letters of the openings' names, by their code point.
    static constexpr struct {
        uint32_t Code;
        char Plain;
    } kPlain[] = {{0xE1, 'a'}, {0xE4, 'a'}, {0xE9, 'e'}, {0xF3, 'o'}, {0xF6, 'o'}, {0xF8, 'o'}, {0xFC, 'u'},
                  {0x107, 'c'}, {0xC1, 'A'}, {0xC4, 'A'}, {0xC9, 'E'}, {0xD3, 'O'}, {0xD6, 'O'}, {0xD8, 'O'},
                  {0xDC, 'U'}, {0x106, 'C'}, {0xE0, 'a'}, {0xE8, 'e'}, {0xED, 'i'}, {0xFA, 'u'}, {0xF1, 'n'},
                  {0xE7, 'c'}, {0x161, 's'}, {0x10D, 'c'}, {0x17E, 'z'}, {0x142, 'l'}};
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // Printable ASCII is copied, and control characters and DEL become '?'.
            out += c >= 0x20 && c < 0x7F ? char(c) : '?';
            ++i;
            continue;
        }
        // A lead byte and its continuation bytes make one character.
        size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0u) == 0x80u) ++length;
        uint32_t code = 0;
        // Only two-byte sequences are decoded. For example C3 A9 gives (0x03 << 6) | 0x29 = 0xE9,
        // which maps to 'e'. Longer sequences and stray continuation bytes leave the code at 0 and
        // become '?'.
        if (length == 2 && (c & 0xE0u) == 0xC0u)
            code = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
        char plain = '?';
        for (const auto& letter : kPlain)
            if (letter.Code == code) plain = letter.Plain;
        out += plain;
        // The whole sequence is skipped, so each character writes exactly one output letter.
        i += length;
    }
    return out;
}

std::string FitToWidth(std::string_view text, double width, const std::function<double(std::string_view)>& measure) {
    // Text that already fits is returned whole, without an ellipsis.
    if (measure(text) <= width) return std::string(text);
    // The longest cut that fits: the width grows with the characters kept.
    size_t low = 0, high = text.size();
    while (low < high) {
        // Rounding mid up makes low move on each success. Low always stays a length whose cut plus
        // "..." fits, or 0. For example, with 10 characters and cuts of up to 6 fitting, the steps
        // go low 5, high 7, low 6, high 6, ending at 6.
        const size_t mid = (low + high + 1) / 2;
        if (measure(std::string(text.substr(0, mid)) + "...") <= width)
            low = mid;
        else
            high = mid - 1;
    }
    std::string_view kept = text.substr(0, low);
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == ',' || kept.back() == ':')) kept.remove_suffix(1);
    return std::string(kept) + "...";
}

TBoardShown ShownBoard(const TSceneState& state) {
    TBoardShown shown;
    const TReviewRecord& r = state.Review;
    const int ply = r.Ply;
    // The live board is shown unless a review is being shown, a review exists and the ply indexes
    // one of its positions.
    if (r.Phase != ReviewPhase::Shown || !r.Review || ply < 0 || size_t(ply) >= r.Positions.size()) {
        shown.Squares = state.Record.Squares;
        shown.LastMoveFrom = state.LastMoveFrom;
        shown.LastMoveTo = state.LastMoveTo;
        shown.CheckSquare = state.CheckSquare;
        shown.HintFrom = state.HintFrom;
        shown.HintTo = state.HintTo;
        return shown;
    }
    shown.Reviewed = true;
    const FenPosition& position = r.Positions[size_t(ply)];
    // Letters are copied only up to the shorter of the two lengths, so squares past the placement
    // keep their defaults.
    for (size_t i = 0; i < shown.Squares.size() && i < position.Placement.size(); ++i)
        shown.Squares[i] = PieceCodeOfLetter(position.Placement[i]);
    // Ply 0 is the start, with no move into it, and a ply past the reviewed moves shows no move
    // marks.
    if (ply == 0 || size_t(ply) > r.Review->Moves.size()) return shown;
    // Move ply-1 is the one that led to the position at this ply.
    const review::TMoveReview& move = r.Review->Moves[size_t(ply - 1)];
    shown.LastMoveFrom = SquareIndex(BoardSquare(move.Move.From));
    shown.LastMoveTo = SquareIndex(BoardSquare(move.Move.To));
    // The move's SAN says whether it gave check: the king of the side to move.
    if (!move.San.empty() && (move.San.back() == '+' || move.San.back() == '#')) {
        // After a checking move, the side to move in the new position is the one in check.
        const PieceCode king = CodeOf(PieceKind::King, SideSign(SideOfWhite(position.WhiteToMove)));
        for (size_t i = 0; i < shown.Squares.size(); ++i)
            if (shown.Squares[i] == king) shown.CheckSquare = int(i) + 1;
    }
    // The better move is shown as a hint only on a marked move that has one.
    if (move.Marked != review::Mark::None && move.Better) {
        shown.HintFrom = SquareIndex(BoardSquare(move.Better->From));
        shown.HintTo = SquareIndex(BoardSquare(move.Better->To));
    }
    return shown;
}

std::string ReviewProgressText(const TSceneState& state) {
    return "Reviewing the game: " + std::to_string(state.Review.Done) + " of " + std::to_string(state.Review.Total) +
           " moves";
}

std::string StatusText(const TSceneState& state) {
    // The coach's word comes first, then a notice, then review progress, then hint texts, then the
    // game state.
    if (!state.CoachText.empty()) return state.CoachText;
    if (!state.Notice.empty()) return state.Notice;
    if (state.Review.Phase == ReviewPhase::Running) return ReviewProgressText(state);
    if (state.Review.Phase == ReviewPhase::Shown) return "Game review: Esc returns to the game";
    if (state.State == GameState::YourMove) {
        if (state.HintAsked) return "Finding a hint...";
        if (!state.HintText.empty()) return state.HintText;
    }
    switch (state.State) {
    case GameState::YourMove: return "Your move?";
    case GameState::ComputerThinking: return "Please wait. Thinking...";
    case GameState::GameOver: return state.GameOverText;
    case GameState::ChoosePromotion: return "Please select piece";
    }
    return {};
}

std::string OpeningStatusText(const TSceneState& state) {
    // The opening is hidden whenever a notice or a coach's word takes the status line.
    if (!state.Opening.Known() || !state.Notice.empty() || !state.CoachText.empty()) return {};
    const bool plainTurn = (state.State == GameState::YourMove && !state.HintAsked && state.HintText.empty()) ||
                           state.State == GameState::ComputerThinking;
    // The opening name is shown only on a plain turn, with no hint asked for or shown; its
    // accented letters are made plain for the font.
    return plainTurn ? InFontLetters(state.Opening.Text()) : std::string();
}

std::string ResultText(const TSceneState& state) {
    if (state.State != GameState::GameOver) return {};
    const std::string& why = state.GameOverText;
    if (why == "Mate") {
        // A mate with no winner recorded gives no text.
        if (state.Winner == 0) return {};
        // Winner is compared with the player's side sign, the same sign PlayerSide returns.
        return state.Winner == PlayerSide(state.Options) ? "You win by checkmate" : "The computer wins by checkmate";
    }
    if (why == "StaleMate") return "Drawn by stalemate";
    if (why == "No Mating Material") return "Drawn: neither side can mate";
    if (why == "Threefold Position") return "Drawn by threefold repetition";
    if (why == "Fifty Moves") return "Drawn by the fifty-move rule";
    // Any other game-over reason gives no text.
    return {};
}

std::string FormatClock(int seconds) {
    const int h = seconds / 3600;
    const int m = (seconds - 3600 * h) / 60;
    // For example 3725 seconds gives h 1, m 2, s 5, written "01 : 02 : 05"; hours past 99 simply
    // print more digits.
    const int s = seconds - 3600 * h - 60 * m;
    // Only 0..9 get a leading zero; negative values are printed as they are.
    auto two = [](int v) { return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v); };
    return two(h) + " : " + two(m) + " : " + two(s);
}

TScreenPoint BoardOffset(const TGameRecord& record, int location) {
    // Location 2 uses the second offset pair; every other location uses the first.
    const size_t l = location == 2 ? 1 : 0;
    return {record.LocationOffsetX[l], record.LocationOffsetY[l]};
}

} // namespace zelkor::game
