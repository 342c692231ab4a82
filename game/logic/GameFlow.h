#pragma once
// The game's flow on the scene's side: the logic tick with its animations,
// the player's and the engine's moves through the hidden board component,
// promotion, the end of a game, a new game and the two clocks. It changes
// only the scene's state, the board component and the clock timer; sounds
// go out through OnPlaySound. Nothing here draws or needs a window.

#include <functional>

#include "chess/rules/ChessBoard.h"
#include "chess/notation/Pgn.h"
#include "game/geometry/BoardGeometry.h"
#include "game/logic/Coach.h"
#include "game/logic/Records.h"
#include "game/logic/SoundCue.h"
#include "platform/WindowTimer.h"

namespace zelkor::game {

class TGameFlow {
public:
    // `clock` is the one-second game clock timer (its OnTimer is set here).
    TGameFlow(TSceneState& state, TChessBoard& board, TWindowTimer& clock);
    TGameFlow(const TGameFlow&) = delete;
    TGameFlow& operator=(const TGameFlow&) = delete;

    // Empty: silent.
    std::function<void(SoundCue)> OnPlaySound;
    // The game on the board is about to be replaced (a new game, a pasted
    // one, one resumed): the last moment to record it. Empty: skipped.
    std::function<void()> OnLeavingGame;

    // With the options' "Coach" on, each move of the player's is checked
    // here before the computer may reply (its Check replaced by tests).
    TMoveCoach Coach;

    // The board component the flow plays on.
    const TChessBoard& Board() const { return board_; }

    // Makes this the board's event handlers; Detach takes every one of them
    // away again, so that nothing the board reports reaches this flow.
    void AttachBoardEvents();
    void DetachBoardEvents();

    // One logic tick (60 a second): ring, pulse, zoom, glide and arrival.
    void TimerProcess();
    // One second of the clock of the side to move.
    void Timer1Timer();

    // A new game: the starting position on both boards, the engine on the
    // side the player did not take, clocks at zero, any glide stopped.
    void ResetGame();
    // A game the player would lose by starting another: a move has been
    // played or a game pasted since the last new game, and it has not ended.
    bool GameInProgress() const;
    // The game in progress goes on where it stood (after the main menu),
    // with its clocks; the options that set the engine's play count from
    // its next move, and the status bar says the game goes on.
    void ContinueGame();
    // The player has selected the piece on SelectedSquare: finds where it
    // may legally move (LegalTargets, LegalCaptures).
    void FindLegalTargets();
    // The player's click on a destination with a piece selected: glides the
    // piece when the board says the move is legal, else does nothing.
    void StartPlayerMove(int from, int to);
    // Takes back the player's last move and the engine's answer to it, if
    // any, on both boards, and gives the player the move again with the
    // clocks as they were when that turn began. A search under way is
    // stopped first; a move of the player's still gliding or waiting for its
    // promotion piece is taken back alone. Works at the player's move, while
    // the engine thinks and after the end of a game; false, with nothing
    // changed, when the player has made no move to take back.
    bool TakeBack();
    // Plays on from the last position of `game` (its moves, when the board
    // takes every one of them, are played on the board, so that they can be
    // taken back): the player takes the side to move there and the engine
    // the other, the clocks start at zero. Only at the player's move;
    // false, with nothing changed, otherwise.
    bool PlayOnFrom(const TPgnGame& game);
    // Sets up a game kept from an earlier run, to be continued
    // (ContinueGame) from the last position of `game`: its moves are played
    // on the board so that they can be taken back, the player keeps the
    // side the options give, the clocks and the clocks of each turn are as
    // given. The options (side, level, rules) are the game's own, set
    // before. The engine takes its side only when the game is continued.
    void ResumeGame(const TPgnGame& game, const std::vector<TSceneState::TTurnClocks>& turns, int whiteSeconds,
                    int blackSeconds);
    // H at the player's move: the engine works out a good move on its own
    // thread (the Medium search, or the level chosen when that searches
    // deeper) while the player may go on; its squares are then marked and
    // the status bar names it. It plays nothing and goes with the next move.
    void AskHint();
    // Names the opening the game on the board has reached (the scene's
    // Opening) from the openings' names in the scene's state, going through
    // the whole game: on every change of the game but a move, and once more
    // when the names have been read.
    void NameOpening();
    // Enter, Space or a click on the board while the coach's word on a
    // blunder is shown: the word goes and the computer replies. Nothing
    // otherwise.
    void PlayOn();
    // The main menu opens over the game: a check of the coach's under way is
    // stopped and its result dropped; it starts again when the game goes on.
    void PauseCoach();
    // Shows `text` on the status bar for a few seconds.
    void ShowNotice(std::string text);
    // The player's choice of promotion piece: a PieceKind from Knight (2)
    // to Queen (5).
    void CompletePromotion(int choice);

    // The glide from (FromX, FromY) to (ToX, ToY), 5 pixels a tick along
    // the longer axis; pauses the clocks.
    void StartMoveAnimation();

    // The shift of the 3D board for the current location.
    TScreenPoint BoardOffset() const;
    // The screen centre of a square on the 3D board (square 1..64).
    TScreenPoint CenterOf(int square) const;

    // Handlers of the board's events.
    void ChessBoard1LegalMove(Square oldSq, Square newSq);
    void ChessBoard1Promotion(Square oldSq, Square newSq, char& newPiece);
    void ChessBoard1Mate();
    void ChessBoard1StaleMate();
    void ChessBoard1NoMatingMaterial();
    void ChessBoard1ThreefoldPosition();
    void ChessBoard1FiftyMoves();
    void ChessBoard1Draw();
    void ChessBoard1Capture();
    void ChessBoard1Check();
    void ChessBoard1Hint(Square oldSq, Square newSq, char promotion);

private:
    void PlaySound(SoundCue cue);
    // The engine's level, time limit and rules as the options give them.
    void ApplyEngineOptions();
    void AdvanceRing();
    void AdvancePulse();
    void DecayZoom();
    // Takes the moving piece off square `from` and starts its glide to `to`.
    void LiftAndGlide(int from, int to);
    // One glide step; true when the piece has arrived.
    bool GlideStep();
    // The piece lands; the engine's move brings the rest of the board with it.
    void Arrive();
    // The scene's board takes the board component's squares once a move has
    // been played on both: the castling rook, the pawn taken en passant and
    // the promoted piece come from the component, whose rules they are.
    void FollowBoard();
    // Steps 7 and 8 of an arrival: hand the player's move to the board, or
    // give the turn back to the player.
    void PassTurn();
    void EndGame();
    // The player's turn begins: its clocks are kept for taking moves back.
    void NoteTurnClocks();
    // The last move's squares as the board has them.
    void MarkLastMove();
    // A king in check on the board.
    void MarkCheck();
    // The hint asked for or shown goes.
    void ClearHint();
    // The coach: holding the computer's reply back (it plays its side
    // again when let go), checking the player's move just played, its
    // result, and dropping a check and its word when the game changes.
    void HoldEngine(bool hold);
    void CheckPlayerMove();
    void CoachChecked(std::optional<review::TMoveCheck> check);
    void DropCoach();

    // Plays `game`'s moves on the board from its start, unheard by the
    // flow and with the engine playing neither side; when the board's own
    // rules stop it part way, the last position is set up alone.
    void SetUpOnBoard(const TPgnGame& game);
    // The game changed in a way worth keeping (GameVersion). A move is
    // reported while the board is still making it (its castling rook, the
    // pawn taken en passant and its rights not yet changed): its position
    // is named once the move is whole (NameMovesPlayed).
    void Changed(bool aMove = false) {
        ++s_.GameVersion;
        if (aMove)
            ++movesToName_;
        else
            NameOpening();
    }
    // After the moves reported since the opening was last named: after one,
    // only its position is looked up.
    void NameMovesPlayed();

    TSceneState& s_;
    TChessBoard& board_;
    TWindowTimer& clock_;
    // A resumed game whose engine has not yet taken its side.
    bool resumePending_ = false;
    // The number of the board's moves the opening was named after, and
    // whether that game began at the usual start.
    size_t namedPlies_ = 0;
    bool namedFromStart_ = false;
    // Moves the board has reported since then.
    int movesToName_ = 0;
    // The computer's reply waits for the coach, on the side it was held for.
    bool coachHolds_ = false;
    bool heldWhite_ = false;
};

} // namespace zelkor::game
