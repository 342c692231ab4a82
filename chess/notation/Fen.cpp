/*
 * Parses FEN text into a FenPosition, checking each field in turn and then the legality conditions
 * the rules and engine rely on. ApplyFen pushes a parsed position onto a TChessBoard.
 * BoardPosition reads one back, and FenText writes it as text. Placement is always 64 characters,
 * from rank 8 down, with a blank for each empty square.
 */
#include "chess/notation/Fen.h"

#include <charconv>
#include <vector>

#include "chess/core/CastlingRules.h"
#include "chess/core/EngineSquares.h"
#include "chess/position/EnginePosition.h"
#include "chess/rules/ChessBoard.h"
#include "chess/notation/TextError.h"

namespace zelkor {

namespace {

std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    // Runs of spaces and tabs separate fields, and leading or trailing blanks yield no empty
    // field.
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) fields.push_back(text.substr(start, i - start));
    }
    return fields;
}

bool ParseCount(std::string_view field, int& value) {
    // At most six characters keep the value within int. A minus sign is rejected, either as a
    // negative value or by from_chars leaving characters unread.
    if (field.empty() || field.size() > 6) return false;
    const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    return result.ec == std::errc() && result.ptr == field.data() + field.size() && value >= 0;
}

} // namespace

bool ParseFen(std::string_view fen, FenPosition& out, std::string& error) {
    const auto fields = SplitFields(fen);
    if (fields.size() < 4 || fields.size() > 6)
        return Fail(error, "a FEN has 4 to 6 fields, this one has " + std::to_string(fields.size()));

    FenPosition p;
    // Placement, rank 8 first.
    int rank = 0;
    int file = 0;
    // Each digit expands to that many blanks, so Placement grows by exactly one character per
    // square.
    for (char c : fields[0]) {
        if (c == '/') {
            if (file != 8) return Fail(error, "rank " + std::to_string(8 - rank) + " does not hold 8 squares");
            // rank counts the slashes seen, so a valid placement ends with rank 7 and file 8.
            if (++rank > 7) return Fail(error, "more than 8 ranks");
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return Fail(error, "rank " + std::to_string(8 - rank) + " holds more than 8 squares");
            p.Placement.append(static_cast<size_t>(c - '0'), ' ');
        } else if (IsPieceAlphabet(c) && c != ' ') {
            if (++file > 8) return Fail(error, "rank " + std::to_string(8 - rank) + " holds more than 8 squares");
            p.Placement += c;
        } else {
            return Fail(error, std::string("unexpected character '") + c + "' in the placement");
        }
    }
    if (rank != 7 || file != 8) return Fail(error, "the placement does not describe 8 ranks of 8 squares");

    if (fields[1] == "w")
        p.WhiteToMove = true;
    else if (fields[1] == "b")
        p.WhiteToMove = false;
    else
        return Fail(error, "the side to move must be 'w' or 'b'");

    if (fields[2] != "-") {
        for (char c : fields[2]) {
            const TCastlingRule* rule = nullptr;
            for (const TCastlingRule& r : kCastlingRules)
                if (r.Letter == c) rule = &r;
            if (!rule) return Fail(error, std::string("unexpected castling letter '") + c + "'");
            const CanStillCastle right = rule->Right;
            if (p.Castling.Has(right)) return Fail(error, std::string("castling letter '") + c + "' given twice");
            p.Castling.Include(right);
        }
    }

    if (fields[3] != "-") {
        p.EnPassant = SquareFromName(fields[3]);
        if (p.EnPassant == Square::None) return Fail(error, "the en-passant field is not a square");
        // The en-passant square must be on the rank that RankOf reports as 6 when White moves and
        // 3 when Black moves.
        if (RankOf(p.EnPassant) != (p.WhiteToMove ? 6 : 3))
            return Fail(error, "the en-passant square is on the wrong rank for the side to move");
    }

    // The two counters are optional and keep FenPosition's defaults when absent. A move number of
    // 0 is rejected.
    if (fields.size() >= 5 && !ParseCount(fields[4], p.HalfMoveClock))
        return Fail(error, "the half-move clock is not a number");
    if (fields.size() >= 6 && (!ParseCount(fields[5], p.FullMoveNumber) || p.FullMoveNumber < 1))
        return Fail(error, "the move number is not a positive number");

    // What the rules and the engine can play from.
    int whiteKings = 0, blackKings = 0;
    // Placement indices 0 to 7 are rank 8 and 56 to 63 are rank 1. A pawn there fails the
    // position.
    for (size_t i = 0; i < 64; ++i) {
        const char c = p.Placement[i];
        whiteKings += c == 'K';
        blackKings += c == 'k';
        if ((c == 'P' || c == 'p') && (i < 8 || i >= 56)) return Fail(error, "a pawn stands on the first or last rank");
    }
    if (whiteKings != 1 || blackKings != 1) return Fail(error, "each side needs exactly one king");

    // The squares alone, without a board component (and its engine's
    // thread): a FEN is read on any thread.
    std::array<char, 65> cells{};
    // The engine position takes squares 1 to 64, with slot 0 unused. Castling and en passant are
    // left out because only checks matter for this probe.
    cells[0] = Blank;
    for (size_t i = 0; i < 64; ++i) cells[i + 1] = p.Placement[i];
    TEnginePosition probe;
    const Side mover = SideOfWhite(p.WhiteToMove);
    probe.Load(cells, mover, CastleSet{}, Square::None);
    // If the side that just moved left its opponent's king in check, that king could be captured,
    // so the position is refused.
    if (probe.KingInCheck(SideIndex(Opponent(mover)))) return Fail(error, "the side not to move is in check");

    auto at = [&](Square sq) {
        const int i = EngineSquare(sq);
        // Squares that EngineSquare maps to a negative index read as blank.
        return i >= 0 ? p.Placement[static_cast<size_t>(i)] : Blank;
    };
    // A castling right whose king or rook is off its home square is dropped silently rather than
    // failing the parse.
    for (const TCastlingRule& rule : kCastlingRules)
        if (at(rule.KingFrom) != (rule.White ? 'K' : 'k') || at(rule.RookFrom) != (rule.White ? 'R' : 'r'))
            p.Castling.Exclude(rule.Right);

    out = std::move(p);
    return true;
}

void ApplyFen(TChessBoard& board, const FenPosition& position) {
    board.ResetBoard();
    board.SetPosition(position.Placement);
    board.SetWhiteToMove(position.WhiteToMove);
    board.SetCastlingAllowed(position.Castling);
    board.SetEnPassant(position.EnPassant);
}

std::string FenText(const FenPosition& p) {
    std::string fen;
    for (int rank = 0; rank < 8; ++rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = p.Placement[static_cast<size_t>(rank * 8 + file)];
            if (c == ' ') {
                ++empty;
                continue;
            }
            // The comma operator writes the pending count of empty squares as one digit and resets
            // it.
            if (empty) fen += static_cast<char>('0' + empty), empty = 0;
            fen += c;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank < 7) fen += '/';
    }
    fen += p.WhiteToMove ? " w " : " b ";
    std::string castling;
    for (const TCastlingRule& rule : kCastlingRules)
        if (p.Castling.Has(rule.Right)) castling += rule.Letter;
    fen += castling.empty() ? "-" : castling;
    fen += ' ';
    fen += p.EnPassant == Square::None ? "-" : SquareName(p.EnPassant);
    // The half-move clock and move number are always written, giving six fields.
    return fen + " " + std::to_string(p.HalfMoveClock) + " " + std::to_string(p.FullMoveNumber);
}

FenPosition BoardPosition(const TChessBoard& board) {
    FenPosition position;
    position.Placement.assign(64, ' ');
    for (int i = 1; i <= 64; ++i) {
        const Square sq = static_cast<Square>(i);
        // Squares whose PieceColor is -1 stay blank. Since Square values start at 1, i - 1 gives
        // the Placement index.
        if (board.PieceColor(sq) != -1) position.Placement[static_cast<size_t>(i - 1)] = board.PieceAt(sq);
    }
    position.WhiteToMove = board.WhiteToMove();
    position.Castling = board.CastlingAllowed();
    position.EnPassant = board.EnPassant();
    // The board is not asked for a half-move clock, so it keeps FenPosition's default.
    position.FullMoveNumber = board.CurrentMove();
    return position;
}

std::string BoardToFen(const TChessBoard& board) { return FenText(BoardPosition(board)); }

} // namespace zelkor
