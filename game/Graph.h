#pragma once
// The scene's drawing: every screen of the game drawn from the scene's
// state, once per frame, through the canvas, the images and the fonts.

#include <functional>
#include <string>
#include <string_view>

#include "render/GfxFonts.h"
#include "render/GfxImages.h"
#include "game/geometry/BoardGeometry.h"
#include "game/logic/Records.h"
#include "render/Gfx2D.h"

namespace zelkor::game {

class TGraph {
public:
    TGraph(const TSceneState& state, TGfxCanvas& canvas, TGfxImages& images, TGfxFonts& fonts);

    // Draws the open window (main menu, options, ...) over the screen; empty: none.
    std::function<void()> OnDrawWindow;

    // The whole frame for the screen mode: its own picture, the open
    // window, the promotion picker and the cursor.
    void DeviceRender();

    // Text of font `font` drawn twice: `shadow` one pixel right and below,
    // then `color` at (x, y). Nothing when the font is missing.
    void ShadowText(int font, std::string_view text, int x, int y, uint32_t shadow, uint32_t color);
    // One pass of text in a single colour.
    void Text(int font, std::string_view text, double x, double y, uint32_t top, uint32_t bottom);
    // The width `text` takes in font `font`; 0 without the font.
    double TextWidth(int font, std::string_view text) const;
    const TGfxImage* Image(std::string_view name) const { return images_.Image(name); }

private:
    void DrawTitle();
    void DrawHelp();
    void DrawGame();
    void DrawClocks();
    // The opening's name beside the status line, cut to the room left
    // before the clocks.
    void DrawOpeningName();
    void DrawBoard();
    void DrawMoveMarks();
    // The corners of a square of the painted board, in drawing order.
    void QuadOf(int square, float corners[4][2]) const;
    // A piece is selected at the player's move and "Legal Moves" is shown:
    // its square and where it may go are marked.
    bool SelectionShown() const;
    bool IsLegalTarget(int square) const;  // marked as a place the selected piece may go
    bool IsLegalCapture(int square) const;
    // A dot in the middle of a square, or a ring round its edge for a
    // capture, inside the square's corners (in drawing order).
    void DrawTargetMark(const float corners[4][2], bool capture);
    void DrawMarker(int square, bool bright);
    void DrawPieceOn(int square, PieceCode code);
    void DrawGlide();
    void DrawSelectionBox();
    void DrawClassicBoard();
    void DrawSideButtons();
    void DrawPromotionPicker();
    // The review's panel over the game: its progress while it runs, then
    // the accuracies and marks, the graph, the move list and the shown
    // move's judgement.
    void DrawReview();
    void DrawReviewGraph();
    void DrawReviewList();
    // `text` in lines no wider than `width`, at most `lines` of them.
    void WrappedText(const std::string& text, int x, int y, int width, int lines, uint32_t color);
    TScreenPoint BoardOffset() const;

    const TSceneState& s_;
    // What the boards show this frame (the game, or a reviewed position).
    TBoardShown shown_;
    TGfxCanvas& canvas_;
    TGfxImages& images_;
    TGfxFonts& fonts_;
};

} // namespace zelkor::game
