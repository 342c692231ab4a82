/*
 * Converts between engine moves and standard algebraic notation in a TGamePosition. SanOfMove
 * takes the flags from the position's legal list and builds piece letter, disambiguation, capture
 * mark, destination and promotion. It then plays the move on a copy to add '+' or '#'. MoveOfSan
 * parses the text into SanParts and counts the legal moves that agree with every part given.
 * Exactly one must fit.
 */
#include "chess/notation/San.h"

#include <cctype>

#include "chess/core/Piece.h"
#include "chess/notation/TextError.h"

namespace zelkor {

using engine::EngineMove;

namespace {

// A letter's index in this string is used as the engine's piece number, as the comparisons with
// engine::Pawn and engine::King below rely on.
constexpr std::string_view kPieceLetters = WhitePieceLetters;  // SAN names pieces by the white letters

int PieceOn(const TGamePosition& position, int square) {
    const int index = PieceIndexOfLetter(position.PieceAt(square));
    // An empty square, or a letter the table lacks, gives engine::Empty, which matches no piece.
    return index < 0 ? engine::Empty : index;
}

char FileLetter(int square) { return static_cast<char>('a' + engine::FileOfSq(square)); }
// Engine rows count from rank 8: row 0 gives '8', row 7 gives '1'.
char RankDigit(int square) { return static_cast<char>('8' - engine::RowOfSq(square)); }

std::string SanSquare(int square) { return {FileLetter(square), RankDigit(square)}; }

// What a SAN text says of its move.
struct SanParts {
    bool Castle = false;
    bool LongCastle = false;
    int Piece = engine::Pawn;
    int FromFile = -1;  // 0..7, -1 not given
    int FromRow = -1;   // engine row 0 (rank 8) .. 7, -1 not given
    int To = -1;
    int Promote = 0;    // 1 knight .. 4 queen
};

bool ParseSan(std::string_view text, SanParts& parts, std::string& error) {
    // Check, mate and judgement marks are cut from the end, so "Nf3+!?" is read as "Nf3".
    while (!text.empty() && (text.back() == '+' || text.back() == '#' || text.back() == '!' || text.back() == '?'))
        text.remove_suffix(1);
    if (text.empty()) return Fail(error, "an empty move");
    // Castling is accepted with the letter O or the digit 0. The five-character form is long
    // castling.
    if (text == "O-O" || text == "0-0" || text == "O-O-O" || text == "0-0-0") {
        parts.Castle = true;
        parts.LongCastle = text.size() == 5;
        return true;
    }
    size_t i = 0;
    // A leading 'P' is not taken as a piece, and the loop then refuses it, so "Pe4" fails.
    if (const size_t piece = kPieceLetters.find(text[0]); piece != std::string_view::npos && text[0] != 'P') {
        parts.Piece = static_cast<int>(piece);
        ++i;
    }
    // The squares' letters and digits, an "x" anywhere among them.
    std::string squares;
    for (; i < text.size() && text[i] != '='; ++i) {
        const char c = text[i];
        // An "x" is dropped wherever it stands: "exd5" leaves "ed5".
        if (c == 'x') continue;
        if ((c >= 'a' && c <= 'h') || (c >= '1' && c <= '8')) {
            squares += c;
            continue;
        }
        // A promotion without "=" is accepted only as a pawn move's last character, as in "e8Q".
        // 'K' and 'P' don't count here.
        if (parts.Piece == engine::Pawn && kPieceLetters.find(c) != std::string_view::npos && c != 'P' && c != 'K' &&
            i + 1 == text.size())
            break;  // a promotion written without "="
        return Fail(error, std::string("'") + c + "' has no place in a move");
    }
    if (i < text.size()) {
        const size_t at = text[i] == '=' ? i + 1 : i;
        // Exactly one character must follow "=".
        if (at + 1 != text.size()) return Fail(error, "a promotion names one piece");
        const size_t piece = kPieceLetters.find(text[at]);
        if (piece == std::string_view::npos || piece == engine::Pawn || piece == engine::King)
            return Fail(error, "a pawn becomes a knight, bishop, rook or queen");
        if (parts.Piece != engine::Pawn) return Fail(error, "only a pawn is promoted");
        parts.Promote = static_cast<int>(piece);  // knight 1 .. queen 4, as the engine counts
    }
    // The destination uses two characters, and at most two more name the origin. "Nbd7" gives
    // "bd7".
    if (squares.size() < 2 || squares.size() > 4) return Fail(error, "a move names its destination square");
    const char file = squares[squares.size() - 2], rank = squares.back();
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return Fail(error, "a move names its destination square");
    // Engine square from rank 8 down: e4 gives ('8' - '4') * 8 + 4 = 36.
    parts.To = ('8' - rank) * 8 + (file - 'a');
    const std::string_view from = std::string_view(squares).substr(0, squares.size() - 2);
    for (const char c : from) {
        // The origin's file must come first and appear once, and its rank at most once: "Qh4e1" is
        // read, "Q4he1" is refused.
        if (c >= 'a' && c <= 'h' && parts.FromFile < 0 && from.find(c) == 0)
            parts.FromFile = c - 'a';
        else if (c >= '1' && c <= '8' && parts.FromRow < 0)
            parts.FromRow = '8' - c;
        else
            return Fail(error, "the square a move comes from is given as a file, a rank or both");
    }
    return true;
}

} // namespace

std::string SanOfMove(const TGamePosition& position, EngineMove move) {
    // The caller's flags are ignored. Castling, capture and promotion are taken from the listed
    // move.
    const EngineMove* legal = position.FindLegal(move.From, move.To, move.Promote);
    if (!legal) return {};
    const EngineMove m = *legal;
    const int piece = PieceOn(position, m.From);
    std::string san;
    if (m.Flags & engine::mfCastle) {
        // Castling to the g-file is short. Any other castling move is long.
        san = engine::FileOfSq(m.To) == 6 ? "O-O" : "O-O-O";
    } else {
        const bool capture = (m.Flags & engine::mfCapture) != 0;
        if (piece == engine::Pawn) {
            // A pawn capture starts with the pawn's file, as in "exd5".
            if (capture) san += FileLetter(m.From);
        } else {
            san += kPieceLetters[static_cast<size_t>(piece)];
            // Another piece of the kind that can go there: the file if it
            // tells them apart, else the rank, else both.
            bool other = false, sameFile = false, sameRank = false;
            for (const EngineMove& o : position.LegalMoves()) {
                // Only other legal moves by the same kind of piece to the same square count.
                if (o.To != m.To || o.From == m.From || PieceOn(position, o.From) != piece) continue;
                other = true;
                sameFile |= engine::FileOfSq(o.From) == engine::FileOfSq(m.From);
                sameRank |= engine::RowOfSq(o.From) == engine::RowOfSq(m.From);
            }
            if (other && (!sameFile || sameRank)) san += FileLetter(m.From);
            // Knights on b1 and f3 both reaching d2 give "Nbd2". Rooks on a1 and a5 both reaching
            // a3 share a file and give "R1a3". When one rival shares the file and another the
            // rank, both are added: "Qh4e1".
            if (other && sameFile) san += RankDigit(m.From);
        }
        if (capture) san += 'x';
        san += SanSquare(m.To);
        if (m.Promote) san += std::string("=") + kPieceLetters[static_cast<size_t>(m.Promote)];
    }
    // A copy, so `position` is untouched. After the move the opponent is to move, and being in
    // check with no legal move there is mate.
    TGamePosition after(position.Position());
    after.Play(m);
    if (after.InCheck()) san += after.LegalMoves().empty() ? '#' : '+';
    return san;
}

std::optional<EngineMove> MoveOfSan(const TGamePosition& position, std::string_view san, std::string& error) {
    SanParts parts;
    if (!ParseSan(san, parts, error)) return std::nullopt;
    std::optional<EngineMove> found;
    int fits = 0;
    for (const EngineMove& m : position.LegalMoves()) {
        if (parts.Castle) {
            // In the move list, castling is told apart by the king's destination file: c (2) means
            // long.
            if (!(m.Flags & engine::mfCastle) || (engine::FileOfSq(m.To) == 2) != parts.LongCastle) continue;
        } else {
            // Castling is read only from "O-O" text, so "Kg1" never matches a castling move.
            if (m.Flags & engine::mfCastle) continue;
            if (m.To != parts.To || PieceOn(position, m.From) != parts.Piece) continue;
            if (parts.FromFile >= 0 && engine::FileOfSq(m.From) != parts.FromFile) continue;
            if (parts.FromRow >= 0 && engine::RowOfSq(m.From) != parts.FromRow) continue;
            // Promotion must match exactly: "e8" for a pawn that promotes names no piece, and no
            // move fits.
            if (m.Promote != parts.Promote) continue;
        }
        found = m;
        ++fits;
    }
    // More than one fit means the text is ambiguous: "Nd2" with knights on b1 and f3 both able to
    // go there fails.
    if (fits == 1) return found;
    error = fits == 0 ? "no legal move fits" : "more than one legal move fits";
    return std::nullopt;
}

} // namespace zelkor
