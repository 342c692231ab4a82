#pragma once
// Helpers for the board tests: positions drawn as diagrams, moves written
// as "e2e4", and a log of every event the board fires.

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "chess/rules/ChessBoard.h"

namespace zelkor {

inline void PrintTo(Square sq, std::ostream* os) {
    *os << (IsBoardSquare(sq) ? SquareName(sq) : "sq" + std::to_string(SquareIndex(sq)));
}

namespace testing_support {

// Eight ranks from rank 8 down to rank 1, '.' for an empty square.
inline std::string Diagram(std::initializer_list<std::string_view> ranks) {
    std::string text;
    for (std::string_view rank : ranks)
        for (char c : rank) text += (c == '.') ? ' ' : c;
    EXPECT_EQ(text.size(), 64u) << "a diagram has 8 ranks of 8 squares";
    return text;
}

inline Square Sq(std::string_view name) { return SquareFromName(name); }

// "e2e4" -> (e2, e4).
inline std::pair<Square, Square> Mv(std::string_view move) {
    return {SquareFromName(move.substr(0, 2)), SquareFromName(move.substr(2, 2))};
}

inline bool Play(TChessBoard& board, std::string_view move) {
    auto [from, to] = Mv(move);
    return board.ExecuteMove(from, to);
}

// Sets up a position with its side to move, rights and en-passant square.
inline void SetUpBoard(TChessBoard& board, const std::string& position, bool whiteToMove,
                  CastleSet castling = CastleSet{}, Square enPassant = Square::None) {
    board.ResetBoard();
    board.SetPosition(position);
    board.SetWhiteToMove(whiteToMove);
    board.SetCastlingAllowed(castling);
    if (enPassant != Square::None) board.SetEnPassant(enPassant);
}

// Records every event as one line: "LegalMove e2e4", "Capture e5d6 p",
// "Promotion e7e8 q", "Draw", ...
class EventLog {
public:
    explicit EventLog(TChessBoard& board, bool withMateAndDraw = true) {
        board.OnLegalMove = [this](TObject*, Square a, Square b) { Add("LegalMove", a, b); };
        board.OnCapture = [this](TObject*, Square a, Square b, char c) { Add("Capture", a, b, c); };
        board.OnPromotion = [this](TObject*, Square a, Square b, char& p) { Add("Promotion", a, b, p); };
        board.OnCastle = [this](TObject*, Square a, Square b) { Add("Castle", a, b); };
        board.OnCheck = [this](TObject*, Square a, Square b) { Add("Check", a, b); };
        board.OnStaleMate = [this](TObject*, Square a, Square b) { Add("StaleMate", a, b); };
        board.OnNoMatingMaterial = [this](TObject*) { lines.push_back("NoMatingMaterial"); };
        board.OnThreefoldPosition = [this](TObject*) { lines.push_back("ThreefoldPosition"); };
        board.OnFiftyMoves = [this](TObject*) { lines.push_back("FiftyMoves"); };
        board.OnPaint = [this](TObject*) { lines.push_back("Paint"); };
        if (withMateAndDraw) {
            board.OnMate = [this](TObject*, Square a, Square b) { Add("Mate", a, b); };
            board.OnDraw = [this](TObject*) { lines.push_back("Draw"); };
        }
    }

    // The lines logged since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

    std::vector<std::string> lines;

private:
    void Add(const char* name, Square a, Square b, char piece = 0) {
        std::string line = std::string(name) + " " + SquareName(a) + SquareName(b);
        if (piece) line += std::string(" ") + piece;
        lines.push_back(line);
    }
};

// Quiet moves that never repeat a position: each a legal move of the side
// to move that captures nothing, moves no pawn, gives no check and reaches
// a position not seen before on this walk, picked at random (the same on
// every run) so that no piece is driven into a corner.
class QuietWalk {
public:
    explicit QuietWalk(const TChessBoard& board) : seen_{board.Position()} {}

    // The next such move; (None, None) when there is none.
    std::pair<Square, Square> Next(const TChessBoard& board) {
        std::vector<std::pair<Square, Square>> fresh;
        for (int from = 1; from <= 64; ++from) {
            const auto a = static_cast<Square>(from);
            if (board.PieceAt(a) == 'P' || board.PieceAt(a) == 'p') continue;
            for (int to = 1; to <= 64; ++to) {
                const auto b = static_cast<Square>(to);
                if (board.PieceAt(b) != ' ' || !board.IsLegalMove(a, b)) continue;
                SetUpBoard(scratch_, board.Position(), board.WhiteToMove());
                bool check = false;
                scratch_.OnCheck = [&](TObject*, Square, Square) { check = true; };
                scratch_.ExecuteMove(a, b);
                scratch_.OnCheck = nullptr;
                if (!check && !seen_.count(scratch_.Position())) fresh.emplace_back(a, b);
            }
        }
        if (fresh.empty()) return {Square::None, Square::None};
        return fresh[std::uniform_int_distribution<size_t>(0, fresh.size() - 1)(random_)];
    }

    // Plays `count` of them on the board; false, after a test failure
    // naming the move, when it runs out of them.
    bool Play(TChessBoard& board, int count) {
        for (int i = 0; i < count; ++i) {
            const auto [a, b] = Next(board);
            if (a == Square::None || !board.ExecuteMove(a, b)) {
                ADD_FAILURE() << "no quiet move left after " << i << " of " << count << " in " << board.Position();
                return false;
            }
            Played(board);
        }
        return true;
    }
    // A move of the walk was played on the board some other way.
    void Played(const TChessBoard& board) { seen_.insert(board.Position()); }

private:
    std::set<std::string> seen_;
    TChessBoard scratch_;
    std::mt19937 random_{20261213};
};

} // namespace testing_support
} // namespace zelkor
