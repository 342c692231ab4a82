/*
 * Turns scene-pixel mouse, wheel and key events into changes to the shared scene state and calls
 * on the game flow, the windows and the optional review. A pointer move stores the position and
 * hit-tests it into the hover fields. A click then acts on those fields, so buttons and promotion
 * choices depend on an earlier move having set them, though board clicks test the square again. An
 * open review takes the game screen's clicks and keys first. Copying and pasting go through the
 * clipboard callbacks and the PGN helpers of GameText.
 */
#include "game/logic/Input.h"

#include <cmath>

#include "game/geometry/BoardGeometry.h"
#include "chess/review/ReviewedPgn.h"
#include "game/logic/GameText.h"

namespace zelkor::game {

int SquareUnderMouse(const TSceneState& s, int x, int y) {
    if (s.Options.ClassicBoard == ClassicStyle::Hidden) {
        // When the classic board is hidden, the 3D board is hit-tested, shifted by the offset of
        // its screen location.
        const Square square = SquareAtScreenPoint(x, y, BoardOffset(s.Record, s.Options.Location));
        return square == Square::None ? 0 : SquareIndex(square);
    }
    // The flat board, laid out as it is drawn; where rounding makes two
    // squares share a pixel row the lower-numbered one wins.
    const bool blackBelow = s.Options.BottomSide == 1;
    int found = 0;
    for (int i = 64; i >= 1; --i) {
        const TScreenRect r = ClassicSquareRect(i, s.ClassicScale, blackBelow);
        // The bounds are strict, so a point on a square's edge pixel belongs to no square.
        if (r.X < x && x < r.X + r.Size && r.Y < y && y < r.Y + r.Size) found = i;
    }
    return found;
}

int SideButtonAt(int x, int y) {
    int found = 0;
    // Two more boxes than buttons: the strip to the right of the last one is inert.
    for (int i = 1; i <= 9; ++i)
        if (x >= 10 + 50 * (i - 1) && x <= 54 + 50 * (i - 1) && y >= 10 && y <= 53) found = i;
    return found > 7 ? 0 : found;
}

int PromotionChoiceAt(int x, int y) {
    for (int i = 2; i <= 5; ++i)
        if (630 < x && x < 720 && 281 + 100 * (i - 2) < y && y < 371 + 100 * (i - 2)) return i;
    return 0;
}

TSceneInput::TSceneInput(TSceneState& state, TGameFlow& flow, TSceneWindows& windows, TReviewFlow* review)
    : s_(state), flow_(flow), windows_(windows), review_(review) {}

void TSceneInput::FormMouseMove(int x, int y) {
    s_.MouseX = x;
    s_.MouseY = y;
    if (s_.Screen == ScreenMode::Game && s_.Review.Phase != ReviewPhase::Closed) {
        // Over a review the side buttons that change the view still work.
        const int button = SideButtonAt(x, y);
        // Button 7 (the game menu) is dropped over a review, so clicks can only change the view.
        s_.HoverButton = button <= 6 ? button : 0;
        return;
    }
    if (s_.Screen == ScreenMode::Game && s_.Window == OpenWindow::NoWindow) {
        if (s_.State == GameState::ChoosePromotion) {
            s_.HoverPromotion = PromotionChoiceAt(x, y);
        } else {
            // At game over the hovered square stays where it was.
            if (s_.State != GameState::GameOver) s_.HoverSquare = SquareUnderMouse(s_, x, y);
            s_.HoverButton = SideButtonAt(x, y);
        }
    }
    // The windows hit-test every pointer move except those made over a review.
    windows_.HoverTest(x, y);
}

void TSceneInput::FormMouseDown(int x, int y) {
    s_.MouseX = x;
    s_.MouseY = y;
    if (s_.Screen == ScreenMode::Game && s_.Review.Phase != ReviewPhase::Closed) {
        // The review gets the click first. A hover of 0 then falls to the default case of
        // SideButtonAction and does nothing.
        if (review_) review_->Click(x, y);
        if (s_.HoverButton <= 6) SideButtonAction();
        return;
    }
    if (s_.Screen == ScreenMode::Game && s_.Window == OpenWindow::NoWindow) {
        if (s_.State == GameState::ChoosePromotion) {
            // The choice comes from the last pointer move, not from this click's point.
            if (s_.HoverPromotion > 0) flow_.CompletePromotion(s_.HoverPromotion);
        } else {
            // While a piece glides (the engine's first move when the player
            // has Black) the board takes no click: a second glide would
            // replace the first and its piece would never land.
            if (s_.State == GameState::YourMove && !s_.Move.Animating)
                ClickOnBoard(x, y);
            else if (!s_.CoachText.empty() && SquareUnderMouse(s_, x, y) > 0)
                flow_.PlayOn();  // past the coach's word on a blunder
            // This runs on every click outside promotion, after any board action, using the button
            // found by the last pointer move.
            SideButtonAction();
        }
    }
    // The windows see every click except those made over a review.
    windows_.Click();
}

void TSceneInput::ClickOnBoard(int x, int y) {
    const int square = SquareUnderMouse(s_, x, y);
    s_.HoverSquare = square;
    // A click off the board still clears the hovered square before returning.
    if (square <= 0) return;
    const PieceCode old = s_.SelectedPiece;
    s_.SelectedPiece = s_.Record.At(square);
    // The piece and the side to move have the same sign only for the mover's own piece. An empty
    // square (0) or an enemy piece gives 0 or less.
    if (s_.SelectedPiece * s_.Record.SideToMove > 0) {
        s_.SelectedSquare = square;
        flow_.FindLegalTargets();
        s_.PreviewZoom = 6.0;
        if (OnPlaySound) OnPlaySound(SoundCue::Piece);
    } else {
        // The earlier selection is restored, and the clicked square becomes the target of a move
        // from the selected square, if there is one.
        s_.SelectedPiece = old;
        if (s_.SelectedSquare > 0) flow_.StartPlayerMove(s_.SelectedSquare, square);
    }
}

void TSceneInput::SideButtonAction() {
    TGameOptions& o = s_.Options;
    switch (s_.HoverButton) {
    // The bottom side switches between 1 and 2.
    case 1: o.BottomSide = o.BottomSide == 1 ? 2 : 1; break;
    case 2:
        // The limit is checked before the step is added, so the scale can pass 1.0 by less than
        // one step.
        if (s_.PieceScale < 1.0) s_.PieceScale += 0.03;
        break;
    case 3:
        if (s_.PieceScale > 0.3) s_.PieceScale -= 0.03;
        break;
    // Showing the classic board brings back the last classic style, not a fixed one.
    case 4: o.ClassicBoard = o.ClassicBoard == ClassicStyle::Hidden ? o.LastClassicStyle : ClassicStyle::Hidden; break;
    case 5:
        // The classic scale moves in steps of 7 between the checks at 27 and 76.
        if (s_.ClassicScale < 76) s_.ClassicScale += 7;
        break;
    case 6:
        if (s_.ClassicScale > 27) s_.ClassicScale -= 7;
        break;
    case 7: s_.Window = OpenWindow::GameMenu; break;
    default: break;
    }
}

void TSceneInput::FormKeyPress(char key) {
    switch (s_.Screen) {
    case ScreenMode::Menu:
        // Escape on the menu goes back from the options list to the main menu, and anywhere else
        // asks to quit.
        if (key == 27) {
            if (s_.Window == OpenWindow::OptionsList)
                windows_.ShowMainMenu();
            else
                windows_.ShowQuitConfirm();
        }
        break;
    case ScreenMode::Game:
        if (s_.Review.Phase != ReviewPhase::Closed) {
            // While a review is open it takes every key, so the keys that change the game never
            // reach the switch below.
            ReviewKeyPress(key);
            break;
        }
        switch (key) {
        case 27: windows_.ShowMainMenu(); break;
        case '1':
            if (s_.PieceScale < 1.0) s_.PieceScale += 0.01;
            break;
        case '2':
            if (s_.PieceScale > 0.3) s_.PieceScale -= 0.01;
            break;
        case '4':
            if (s_.ClassicScale < 76) s_.ClassicScale += 1;
            break;
        case '5':
            if (s_.ClassicScale > 27) s_.ClassicScale -= 1;
            break;
        case '0': windows_.RequestNewGame(); break;
        case 8: flow_.TakeBack(); break;  // Backspace
        case 13:                          // Enter
        case ' ': flow_.PlayOn(); break;
        case 3: CopyGame(); break;        // Ctrl+C
        case 22: PasteGame(); break;      // Ctrl+V
        case 18:                          // Ctrl+R
            if (review_) review_->Open();
            break;
        case 'h': flow_.AskHint(); break;
        default: break;
        }
        break;
    case ScreenMode::Help:
    // These screens ignore keys.
    case ScreenMode::Startup: break;
    }
}

void TSceneInput::ReviewKeyPress(char key) {
    switch (key) {
    case 27:
        if (review_) review_->Leave();
        break;
    case 3: CopyGame(); break;
    // The sizes of the pieces and of the classic board, as in the game.
    case '1':
        if (s_.PieceScale < 1.0) s_.PieceScale += 0.01;
        break;
    case '2':
        if (s_.PieceScale > 0.3) s_.PieceScale -= 0.01;
        break;
    case '4':
        if (s_.ClassicScale < 76) s_.ClassicScale += 1;
        break;
    case '5':
        if (s_.ClassicScale > 27) s_.ClassicScale -= 1;
        break;
    default: break;
    }
}

void TSceneInput::FormReviewKey(ReviewKey key) {
    // Only the game screen with a review flow passes the keys on; the review flow decides what a
    // step means.
    if (s_.Screen == ScreenMode::Game && review_) review_->Step(key);
}

void TSceneInput::FormMouseWheel(int rows) {
    if (s_.Screen == ScreenMode::Game && review_) review_->Scroll(rows);
}

void TSceneInput::CopyGame() {
    if (!OnCopyText) return;
    // With its review while the review kept is of this game.
    const TPgnGame game = GameOnBoard(flow_.Board(), s_, TodayForPgn());
    const review::TGameReview* review = ReviewOfGame(s_, game);
    std::string error;
    // The notice tells whether the review went with the game. On failure it shows the reason the
    // callback filled in.
    if (OnCopyText(WritePgn(review ? review::ReviewedGame(game, *review) : game), error))
        flow_.ShowNotice(review ? "Game copied as PGN with its review" : "Game copied as PGN");
    else
        flow_.ShowNotice("Copy failed: " + error);
}

void TSceneInput::PasteGame() {
    if (!OnPasteText) return;
    // Pasting uses the same condition as a board click: the player's move and no piece gliding.
    if (s_.State != GameState::YourMove || s_.Move.Animating) {
        flow_.ShowNotice("Paste a game at your move");
        return;
    }
    TPgnGame game;
    std::string text, error;
    // The text is parsed only when the clipboard read succeeds, and `error` holds the reason from
    // whichever step failed.
    if (!OnPasteText(text, error) || !ReadGameToPlayOn(text, game, error)) {
        flow_.ShowNotice("Not pasted: " + error);
        return;
    }
    // The mover is read after PlayOnFrom has set up the pasted position, and there is no notice if
    // it refuses the game.
    if (flow_.PlayOnFrom(game)) flow_.ShowNotice(IsWhite(s_.Record.Mover()) ? "Game pasted: White to move" : "Game pasted: Black to move");
}

} // namespace zelkor::game
