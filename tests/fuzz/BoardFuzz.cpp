// Feeds the board arbitrary position texts, side, castling and en-passant
// values, promotion letters and moves with any square numbers, and checks
// that every answer stays consistent.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "chess/rules/ChessBoard.h"
#include "tests/fuzz/FuzzInput.h"

using namespace zelkor;

namespace {

// Prints the failed condition's text with its file and line to stderr, then aborts so the fuzzer
// records the input as a crash; the do/while(0) wrapper makes the macro a single statement, so it
// works after an unbraced if.
#define FUZZ_CHECK(cond)                                                           \
    do {                                                                           \
        if (!(cond)) {                                                             \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                          \
        }                                                                          \
    } while (0)

// Mostly board squares and None, sometimes a byte far outside 0..64.
Square AnySquare(fuzz::FuzzInput& in) {
    const uint8_t b = in.Byte();
    // A byte below 224 folds onto 0..64: for example, 200 gives 200 % 65 = 5. Bytes 224 to 255
    // pass through unchanged. About one read in eight (32 of 256 values) therefore gives a square
    // well outside the board.
    return static_cast<Square>(b < 224 ? b % 65 : b);
}

// Asks IsLegalMove first, then makes the same move through PlayMove or ExecuteMove. A refused move
// must leave the position, the side to move and the event count unchanged; a made move must flip
// the side and raise the count by exactly one. legalMoves is a reference, so it reflects what the
// OnLegalMove handler counts during the call.
void CheckedMove(TChessBoard& board, Square a, Square b, bool play, const int& legalMoves) {
    const std::string before = board.Position();
    const bool white = board.WhiteToMove();
    const bool legal = board.IsLegalMove(a, b);
    // This is a copy taken before the move, because legalMoves itself changes while the move is
    // made.
    const int eventsBefore = legalMoves;
    // play picks PlayMove and otherwise ExecuteMove; both paths are held to the same answer from
    // IsLegalMove.
    const bool done = play ? board.PlayMove(a, b) : board.ExecuteMove(a, b);
    FUZZ_CHECK(done == legal);
    if (!done) {
        FUZZ_CHECK(board.Position() == before);
        FUZZ_CHECK(board.WhiteToMove() == white);
        FUZZ_CHECK(legalMoves == eventsBefore);
    } else {
        FUZZ_CHECK(board.WhiteToMove() != white);
        FUZZ_CHECK(legalMoves == eventsBefore + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    TChessBoard board;
    int legalMoves = 0;
    // Counts every OnLegalMove event, so CheckedMove can tell whether a move was reported exactly
    // once.
    board.OnLegalMove = [&](TObject*, Square, Square) { ++legalMoves; };
    char handlerLetter = 0;
    // The promotion letter is overridden only when handlerLetter is nonzero; case 7 sets it from a
    // raw byte, so any character can reach the board.
    board.OnPromotion = [&](TObject*, Square, Square, char& piece) {
        if (handlerLetter) piece = handlerLetter;
    };

    // Up to 64 bytes become the position text; a short input gives a shorter text.
    board.SetPosition(in.Bytes(64));
    board.SetWhiteToMove(in.Bool());
    board.SetCastlingAllowed(CastleSet::FromBits(in.Byte()));
    // Unlike the move squares, the en-passant square is a raw byte, so it can be anything from 0
    // to 255.
    board.SetEnPassant(static_cast<Square>(in.Byte()));

    // The whole state the answers depend on; a step that leaves it as it was
    // (most moves tried are illegal) needs no second look.
    auto state = [&] {
        // Side, castling bits and en-passant square go in as single characters. The '/' keeps move
        // number and event count apart: without it, move 1 with 23 events and move 12 with 3
        // events would both read "123".
        return board.Position() + char(board.WhiteToMove()) + char(board.CastlingAllowed().Bits()) +
               char(board.EnPassant()) + std::to_string(board.CurrentMove()) + '/' + std::to_string(legalMoves);
    };
    // This holds the state last scanned. It starts empty, and a real state never is, so the first
    // step is always scanned.
    std::string checked;
    while (!in.Empty()) {
        // Byte % 10 picks the action. Values 0 to 2 (three in ten) try ExecuteMove, 3 tries
        // PlayMove, and the rest change the board's setup or only query it.
        switch (in.Byte() % 10) {
        case 0:
        case 1:
        case 2: {
            const Square a = AnySquare(in);
            const Square b = AnySquare(in);
            CheckedMove(board, a, b, false, legalMoves);
            break;
        }
        case 3: {
            const Square a = AnySquare(in);
            const Square b = AnySquare(in);
            CheckedMove(board, a, b, true, legalMoves);
            break;
        }
        case 4:
            // The new text is 0 to 79 bytes long, so it can be shorter or longer than the 64 a
            // board holds.
            board.SetPosition(in.Bytes(in.Byte() % 80));
            checked.clear();  // the move history starts again
            break;
        case 5: board.SetEnPassant(static_cast<Square>(in.Byte())); break;
        case 6: board.SetWhiteToMove(in.Bool()); break;
        case 7:
            handlerLetter = static_cast<char>(in.Byte());
            if (in.Bool()) board.SetPromotionPiece(static_cast<char>(in.Byte()));
            break;
        case 8: {
            const Square a = AnySquare(in);
            // The answers are discarded; the step only has to run without a fault for any pair of
            // squares.
            const Square b = AnySquare(in);
            (void)board.WhiteKingAttacked(a, b);
            (void)board.BlackKingAttacked(a, b);
            (void)board.PawnMoveOk(a, b);
            (void)board.KingMoveOk(a, b);
            (void)board.PieceColor(a);
            board.PromotePawn(a);
            break;
        }
        case 9:
            if (in.Bool()) {
                board.ResetBoard();
                checked.clear();
            } else board.SetCastlingAllowed(CastleSet::FromBits(in.Byte()));
            break;
        }
        // Whatever the step did, the position text stays 64 characters and the move number stays
        // at least 1.
        FUZZ_CHECK(board.Position().size() == 64);
        FUZZ_CHECK(board.CurrentMove() >= 1);
        const std::string now = state();
        // An unchanged state has already passed the full scan below.
        if (now == checked) continue;
        checked = now;
        // A side with a legal move is neither mated nor stalemated, and the
        // search for one agrees with asking square by square.
        bool any = false;
        const int side = board.WhiteToMove() ? 1 : 0;
        // Squares run from 1 to 64. Only the side to move's pieces are tried as origins, and both
        // loops stop at the first legal move found.
        for (int from = 1; from <= 64 && !any; ++from) {
            if (board.PieceColor(static_cast<Square>(from)) != side) continue;
            for (int to = 1; to <= 64 && !any; ++to)
                any = board.IsLegalMove(static_cast<Square>(from), static_cast<Square>(to));
        }
        FUZZ_CHECK(any == board.HasLegalMove());
    }
    return 0;
}
