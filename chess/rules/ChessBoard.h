#pragma once
// TChessBoard: one game of chess. It keeps the position, judges and carries
// out every move, detects the end of the game and reports everything
// through its events, in a fixed order after each move. It works without a
// window: the game uses it hidden, as referee, and it owns the engine that
// plays the computer's side.

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/core/Castling.h"
#include "chess/rules/ChessBoardView.h"
#include "chess/core/Gentleness.h"
#include "chess/play/NamedMoves.h"
#include "chess/rules/MoveHistory.h"
#include "chess/core/Piece.h"
#include "chess/core/Side.h"
#include "chess/core/Square.h"
#include "platform/Events.h"
#include "platform/ThreadPriority.h"

namespace zelkor {

class TEngineLink;

using TMoveEvent = std::function<void(TObject* Sender, Square oldSq, Square newSq)>;
using TCaptureEvent = std::function<void(TObject* Sender, Square oldSq, Square newSq, char CapturedPiece)>;
using TPromotionEvent = std::function<void(TObject* Sender, Square oldSq, Square newSq, char& NewPiece)>;
using TOneSquareEvent = std::function<void(TObject* Sender, Square sq)>;
using TThinkEvent = std::function<void(TObject* Sender, Square& oldSq, Square& newSq)>;
// A move found for the player: its squares and, for a pawn that promotes,
// the piece's letter in lower case ('q', 'r', 'b', 'n'), else a blank.
using THintEvent = std::function<void(TObject* Sender, Square oldSq, Square newSq, char Promotion)>;

// The 64 square characters indexed by Square; cell 0 (None) is always blank.
using BoardCells = std::array<char, 65>;

inline constexpr std::string_view InitialPosition =
    "rnbqkbnr"
    "pppppppp"
    "        "
    "        "
    "        "
    "        "
    "PPPPPPPP"
    "RNBQKBNR";

// What a move changes on the board, as taking it back restores it.
struct TBoardState {
    BoardCells Cells{};
    bool WhiteToMove = true;
    CastleSet Castling;
    Square EnPassant = Square::None;
    int CurrentMove = 1;

    bool operator==(const TBoardState&) const = default;
};

// One move played on the board, with the state it was played from.
struct TPlayedMove {
    TBoardState Before;
    Square From = Square::None;
    Square To = Square::None;
    char Promotion = Blank;  // the letter a promoted pawn became, else blank
};

class TChessBoard : public TObject {
public:
    TChessBoard();
    ~TChessBoard() override;

    // ---- Position and game state ------------------------------------------
    // The 64 square characters, A8..H1. Assigning stops the engine, clears
    // the board and places every character of the piece alphabet on its
    // square (others leave it blank); "init" or "newgame" in any case give
    // the starting position. Nothing else changes.
    std::string Position() const;
    void SetPosition(std::string_view text);

    bool WhiteToMove() const { return whiteToMove_; }
    void SetWhiteToMove(bool value);  // stops the engine, then stores
    Side ToMove() const { return SideOfWhite(whiteToMove_); }
    CastleSet CastlingAllowed() const { return castlingAllowed_; }
    void SetCastlingAllowed(CastleSet value);  // a plain store
    Square EnPassant() const { return enPassant_; }
    void SetEnPassant(Square value);  // only A6..H6 and A3..H3 are taken
    int CurrentMove() const { return currentMove_; }
    void SetCurrentMove(int) {}  // changes only through ResetBoard and moves
    char PromotionPiece() const { return promotionPiece_; }
    void SetPromotionPiece(char value) { promotionPiece_ = value; }
    bool GameEnded() const { return gameEnded_; }
    std::string Version() const { return {}; }
    void SetVersion(std::string_view) {}

    // The 64 square characters indexed by Square (cell 0 is blank).
    const BoardCells& Cells() const { return board_; }
    // The character on sq; a blank for no square.
    char PieceAt(Square sq) const { return IsBoardSquare(sq) ? board_[SquareIndex(sq)] : Blank; }
    // 1 white piece, 0 black piece, -1 empty or no square.
    int PieceColor(Square sq) const { return ColorOfLetter(PieceAt(sq)); }

    // The entry for (moveNumber, side) written since the last ResetBoard,
    // else nullptr. Side 0: White to move, 1: Black to move.
    const MoveInfo* History(int moveNumber, int side) const { return history_.Find(moveNumber, side); }

    void NewGame();     // ResetBoard, then paint
    void ResetBoard();  // starting position, White to move, move 1, all rights

    // ---- Moves --------------------------------------------------------------
    // The human's move: stops the engine, executes, lets the engine go on.
    bool PlayMove(Square oldSq, Square newSq);
    // Checks, carries out and records one move and fires the events; false
    // and no change when the move is illegal.
    bool ExecuteMove(Square oldSq, Square newSq);
    bool IsLegalMove(Square oldSq, Square newSq) const;

    bool PawnMoveOk(Square oldSq, Square newSq) const;
    bool KnightMoveOk(Square oldSq, Square newSq) const;
    bool BishopMoveOk(Square oldSq, Square newSq) const;
    bool RookMoveOk(Square oldSq, Square newSq) const;
    bool QueenMoveOk(Square oldSq, Square newSq) const;
    bool KingMoveOk(Square oldSq, Square newSq) const;

    // Whether that king stands attacked once the piece on oldSq has moved to
    // newSq (judged on a copy). With no black king on the board
    // BlackKingAttacked answers true; with no white king WhiteKingAttacked
    // answers false.
    bool WhiteKingAttacked(Square oldSq, Square newSq) const;
    bool BlackKingAttacked(Square oldSq, Square newSq) const;

    // The pawn on sq becomes PromotionPiece: upper case on rank 8, lower
    // case on rank 1; elsewhere nothing changes.
    void PromotePawn(Square sq);

    // ---- Taking back --------------------------------------------------------
    // The moves played since the position was last set up: since ResetBoard,
    // or since the position, side, rights or en-passant square were changed
    // other than by a move. The first one's Before is where they start.
    std::vector<TPlayedMove> MovesPlayed() const;
    // How many of them TakeBack can undo (all of them).
    int TakeBackCount() const;
    // The state a move changes, as the board stands now.
    TBoardState State() const;
    // Undoes the last `count` moves: the position, the side to move, the
    // castling rights, the en-passant square, the move number, the record the
    // repetition rule reads and the end of the game come back exactly as
    // they were before them. Stops the engine first and lets it look at the
    // board again after; repaints. False, with nothing changed, when fewer
    // than `count` moves (or none) can be taken back.
    bool TakeBack(int count = 1);

    // ---- Game end -------------------------------------------------------------
    bool HasLegalMove() const;
    // The current position has been recorded at least twice before in this
    // game; no move is legal then.
    bool IsThreefoldRepetition() const;
    // The positions of this game so far as the repetition rule reads them
    // (64 square letters each, A8..H1), the first move's first.
    std::vector<std::string_view> PositionsSoFar() const;
    // Half moves since the last capture or pawn move, among the moves played
    // since the position was last set up (MovesPlayed): a position set up
    // otherwise counts from 0. With FullRules, 100 of them draw the game.
    int HalfMoveClock() const;

    // ---- Engine -----------------------------------------------------------------
    bool ComputerPlaysWhite() const { return computerPlaysWhite_; }
    void SetComputerPlaysWhite(bool value);
    bool ComputerPlaysBlack() const { return computerPlaysBlack_; }
    void SetComputerPlaysBlack(bool value);
    int SearchDepth() const { return searchDepth_; }
    void SetSearchDepth(int value);  // clamped to 1..8
    TThreadPriority ThinkingPriority() const { return thinkingPriority_; }
    void SetThinkingPriority(TThreadPriority value);
    // Beyond the plain engine, each off until set; a change counts from the
    // engine's next search.
    // A gentle level's way of choosing (Levels.h); empty: the plain search
    // of SearchDepth.
    const std::optional<TGentleness>& Gentleness() const { return gentleness_; }
    void SetGentleness(std::optional<TGentleness> value) { gentleness_ = value; }
    // The engine knows the game's earlier positions and its half-move clock
    // and mates a bare king (TChessEngine::SetFullRules), and fifty moves of
    // each side without a capture or a pawn move draw the game.
    bool FullRules() const { return fullRules_; }
    void SetFullRules(bool value) { fullRules_ = value; }
    // Master's search (MasterSearch.h) instead of the plain one, thinking at
    // most this many milliseconds a move, or ThinkingTimeLimit when that is
    // set; 0: the plain search.
    int MasterTime() const { return masterTime_; }
    void SetMasterTime(int milliseconds) { masterTime_ = std::max(0, milliseconds); }
    // The longest a plain search may take, in milliseconds (it then plays
    // the best move of its last whole iteration); 0: no limit.
    int ThinkingTimeLimit() const { return thinkingTimeLimit_; }
    void SetThinkingTimeLimit(int milliseconds) { thinkingTimeLimit_ = std::max(0, milliseconds); }
    // Variety in the opening: the named continuations the computer's Master
    // and gentle levels choose among in the game's first moves (empty: none,
    // as it starts). The other levels keep their own moves.
    void SetOpeningVariety(TNamedMoves named) { openingVariety_ = std::move(named); }
    bool OpeningVariety() const { return bool(openingVariety_); }
    bool CustomEngine() const { return customEngine_; }
    void SetCustomEngine(bool value) { customEngine_ = value; }
    // True while the engine searches.
    bool Thinking() const;
    bool EngineStopped() const { return engineStopped_; }
    // Cycles the worker has run (a worker with nothing to search runs none).
    uint64_t EngineCycles() const;

    // Halts the engine before the board changes: asks a running search to
    // stop and waits, running the worker's main-thread calls, until the
    // worker is parked. After a mate or draw, and inside the worker's own
    // delivery of its move, it does not wait (the worker parks at the end of
    // its cycle).
    void StopThinking();
    // Lets the engine look at the board again; with CustomEngine, asks
    // OnCalculateMove for the computer's move.
    void StartThinking();

    // A hint: asks the engine, on its own thread, for a move for the side
    // to move, which must be a side the computer does not play. It searches
    // `depth` plies (1..8) with the plain search, the full rules and the
    // time limit of the board; OnHint reports the move on the main thread.
    // A change of the position or a stop of the engine first drops it.
    // False, with nothing asked, when the computer is to move, the game has
    // ended, no move is legal or a custom engine plays.
    bool RequestHint(int depth);
    // A hint has been asked for and is neither reported nor dropped.
    bool HintPending() const;

    // While loading, StartThinking and Paint do nothing: an owner sets up the
    // stored property values between SetLoading(true) and SetLoading(false).
    void SetLoading(bool value) { loading_ = value; }

    // ---- View ---------------------------------------------------------------------
    // Full repaint: fires OnPaint, paints the view; the first paint starts
    // the engine.
    void Paint();
    bool Painted() const { return painted_; }
    bool AnimateMoves() const { return animateMoves_; }
    void SetAnimateMoves(bool value) { animateMoves_ = value; }
    int AnimationDelay() const { return animationDelay_; }
    void SetAnimationDelay(int value) { animationDelay_ = value; }
    Square DragSource() const { return dragSource_; }
    Square DragTarget() const { return dragTarget_; }
    // Set by a view's drag and drop: the move made by a drop is not animated.
    void SetDragSquares(Square source, Square target) {
        dragSource_ = source;
        dragTarget_ = target;
    }
    // Replaces the view (the default one shows nothing); nullptr restores it.
    void SetView(std::unique_ptr<TChessBoardView> view);

    // ---- Events ---------------------------------------------------------------------
    TMoveEvent OnLegalMove;
    TCaptureEvent OnCapture;
    TPromotionEvent OnPromotion;
    TMoveEvent OnCastle;
    TMoveEvent OnCheck;
    TMoveEvent OnMate;
    TMoveEvent OnStaleMate;
    TNotifyEvent OnNoMatingMaterial;
    TNotifyEvent OnThreefoldPosition;
    // With FullRules: the fifty-move rule draws the game (OnDraw follows).
    TNotifyEvent OnFiftyMoves;
    TNotifyEvent OnDraw;
    TNotifyEvent OnPaint;
    TOneSquareEvent OnIllegalMove;
    TThinkEvent OnCalculateMove;
    THintEvent OnHint;
    TMoveEvent OnCalculationFailed;

private:
    bool IsLegalMoveAfterRepetitionCheck(Square oldSq, Square newSq) const;
    bool CastlingOk(Square oldSq, Square newSq) const;
    // The square of the pawn that oldSq -> newSq takes en passant, or None
    // when the move is no en-passant capture.
    Square EnPassantVictim(Square oldSq, Square newSq) const;
    bool SlideReaches(Square oldSq, Square newSq, const int (*dirs)[2], int dirCount) const;
    void RecordPosition(MoveInfo& entry) const;
    void FinishMove(Square oldSq, Square newSq);
    bool NoMatingMaterial() const;
    void SetSquare(Square sq, char piece);
    // Whether the last played move's state after it is the board's state now.
    bool PlayedChainCurrent() const;
    // PromotePawn without waking the engine (a move in progress).
    void PromoteOn(Square sq);
    // Every change of the position, side, rights or en-passant square.
    void PositionChanged() { ++positionVersion_; }
    // A change other than by a move: the moves played before it can no
    // longer be taken back.
    void SetUpChanged() {
        played_.clear();
        PositionChanged();
    }

    // The engine hand-off (TEngineLink) reads the position and the engine
    // properties, and plays the engine's moves.
    friend class TEngineLink;
    // After a change that can make it the computer's turn without a
    // StartThinking: wakes a worker that sleeps for want of work.
    void WakeIdleEngine();
    bool HasLegalMoveCached();

    BoardCells board_{};
    bool whiteToMove_ = true;
    CastleSet castlingAllowed_ = AllCastling;
    Square enPassant_ = Square::None;
    int currentMove_ = 1;
    char promotionPiece_ = 'q';
    bool gameEnded_ = false;
    TMoveHistory history_;
    // Each move played, with what taking it back restores beyond its
    // TPlayedMove: the end flag and the two record entries it wrote.
    struct TakeBackEntry {
        TPlayedMove Move;
        TBoardState After;
        bool EndedBefore = false;
        std::optional<MoveInfo> BeforeEntry;
        std::optional<MoveInfo> AfterEntry;
    };
    std::vector<TakeBackEntry> played_;

    bool computerPlaysWhite_ = false;
    bool computerPlaysBlack_ = false;
    int searchDepth_ = 1;
    TThreadPriority thinkingPriority_ = TThreadPriority::tpNormal;
    std::optional<TGentleness> gentleness_;
    bool fullRules_ = false;
    int thinkingTimeLimit_ = 0;
    int masterTime_ = 0;
    TNamedMoves openingVariety_;
    bool customEngine_ = false;
    bool engineStopped_ = false;
    bool loading_ = false;
    uint64_t positionVersion_ = 0;
    uint64_t legalMoveVersion_ = ~uint64_t{0};
    bool legalMoveCache_ = true;
    // Null only while the board is being destroyed.
    std::unique_ptr<TEngineLink> engine_;

    bool painted_ = false;
    bool animateMoves_ = true;
    int animationDelay_ = 0;
    Square dragSource_ = Square::None;
    Square dragTarget_ = Square::None;
    std::unique_ptr<TChessBoardView> view_;
};

} // namespace zelkor
