#pragma once
// The scene's input: pointer movement records where the pointer is and
// what lies under it (a square, a side button, a promotion choice, a
// window item); a click acts on what the last movement found; keys act by
// screen. Positions are in scene pixels (1024 x 768).

#include <functional>

#include "game/logic/GameFlow.h"
#include "game/logic/Records.h"
#include "game/logic/ReviewFlow.h"
#include "game/logic/SoundCue.h"
#include "game/logic/Windows.h"

namespace zelkor::game {

// The square under a scene point on the visible board: the classic board
// when shown, else the 3D board; 0 for none.
int SquareUnderMouse(const TSceneState& state, int x, int y);
// The side button (1..7) under a point, 0 for none.
int SideButtonAt(int x, int y);
// The promotion choice (2 knight .. 5 queen) under a point, 0 for none.
int PromotionChoiceAt(int x, int y);

class TSceneInput {
public:
    // Without `review` the game has no review (Ctrl+R does nothing).
    TSceneInput(TSceneState& state, TGameFlow& flow, TSceneWindows& windows, TReviewFlow* review = nullptr);
    TSceneInput(const TSceneInput&) = delete;
    TSceneInput& operator=(const TSceneInput&) = delete;

    // Effect n (1..8); empty: silent.
    std::function<void(SoundCue)> OnPlaySound;

    void FormMouseMove(int x, int y);
    void FormMouseDown(int x, int y);
    // The clipboard: put text on it, read its text (each false with the
    // reason when it cannot). Empty: copying and pasting a game do nothing.
    std::function<bool(const std::string&, std::string&)> OnCopyText;
    std::function<bool(std::string&, std::string&)> OnPasteText;

    // Escape is 27, Backspace 8, Ctrl+C 3, Ctrl+R 18 and Ctrl+V 22; digits
    // are their characters, and H (the hint) is 'h'. While the review is
    // open, Escape leaves it and Ctrl+C copies the game with its review;
    // the keys that change the game do nothing.
    void FormKeyPress(char key);
    // The arrow keys, Home and End step through an open review.
    void FormReviewKey(ReviewKey key);
    // The mouse wheel, `rows` towards the end (negative: the start):
    // scrolls an open review's move list.
    void FormMouseWheel(int rows);

private:
    void ClickOnBoard(int x, int y);
    void ReviewKeyPress(char key);
    void SideButtonAction();
    void CopyGame();
    void PasteGame();

    TSceneState& s_;
    TGameFlow& flow_;
    TSceneWindows& windows_;
    TReviewFlow* review_;
};

} // namespace zelkor::game
