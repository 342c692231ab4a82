/*
 * Paints each frame from the shared scene state: the title, help or game screen, then the host's
 * window, the promotion picker and the cursor on top. The game screen draws the board in
 * perspective from SquareQuads shifted by BoardOffset, and it may also draw a flat classic board,
 * the clocks, the status line, the side buttons and a review panel. DrawGame refreshes shown_
 * first, and DrawBoard, DrawMoveMarks and DrawClassicBoard read it afterwards. Because later draws
 * cover earlier ones, the order of calls decides what lies on top.
 */
#include "game/Graph.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "chess/review/ReviewedPgn.h"
#include "game/logic/ReviewFlow.h"

namespace zelkor::game {

namespace {

// The last move's squares in amber and a king in check in red, laid
// thinly over the painted squares so that the board shows through; the
// selected piece's square in light cyan, where it may go in green, and a
// hint's two squares in blue.
constexpr uint32_t kLastMoveShade = 0x663CC8FF, kCheckShade = 0x882A2AFF;  // 0xAABBGGRR
constexpr uint32_t kSelectionShade = 0x70FFF0A0, kTargetMark = 0xC0309030, kHintShade = 0x88FF7828;

// The keys of a game, beside the buttons' legend on the help screen.
constexpr std::pair<const char*, const char*> kKeys[] = {
    {"Esc", "Main menu"},           {"0", "New game"},
    {"1 / 2", "Pieces larger, smaller"}, {"4 / 5", "Board larger, smaller"},
    {"Backspace", "Take back a move"}, {"H", "Hint"},
    {"Ctrl+C / V", "Copy, paste a game"}, {"Ctrl+R", "Review the game"}};

// Indexed by button pattern: DrawHelp and DrawSideButtons use patterns 0..7 and 10, so entries 8
// and 9 are never shown.
const char* const kLegend[11] = {"Black pieces at the bottom", "White pieces at the bottom", "Increase zelkor pieces size",
                                 "Decrease zelkor pieces size", "Hidden classic board", "Show classic board",
                                 "Increase classic board size", "Decrease classic board size", "", "", "Exit"};

} // namespace

TGraph::TGraph(const TSceneState& state, TGfxCanvas& canvas, TGfxImages& images, TGfxFonts& fonts)
    : s_(state), canvas_(canvas), images_(images), fonts_(fonts) {}

// A font index with no font draws nothing.
void TGraph::Text(int font, std::string_view text, double x, double y, uint32_t top, uint32_t bottom) {
    if (TGfxFont* f = fonts_.Font(font)) f->TextOut(text, x, y, top, bottom, fxBlend);
}

// A missing font measures 0, so FitToWidth and WrappedText then treat any text as fitting.
double TGraph::TextWidth(int font, std::string_view text) const {
    const TGfxFont* f = fonts_.Font(font);
    return f ? f->TextWidth(text) : 0;
}

// The shadow goes one pixel down and right, and the text is drawn over it.
void TGraph::ShadowText(int font, std::string_view text, int x, int y, uint32_t shadow, uint32_t color) {
    Text(font, text, x + 1, y + 1, shadow, shadow);
    Text(font, text, x, y, color, color);
}

TScreenPoint TGraph::BoardOffset() const { return game::BoardOffset(s_.Record, s_.Options.Location); }

// Even the Startup screen, which paints nothing of its own, still gets the host's window, the
// picker and the cursor. The cursor comes last so that nothing covers it.
void TGraph::DeviceRender() {
    switch (s_.Screen) {
    case ScreenMode::Menu: DrawTitle(); break;
    case ScreenMode::Game: DrawGame(); break;
    case ScreenMode::Help: DrawHelp(); break;
    case ScreenMode::Startup: break;
    }
    if (OnDrawWindow) OnDrawWindow();
    if (s_.State == GameState::ChoosePromotion) DrawPromotionPicker();
    canvas_.Draw(Image("cursor"), s_.MouseX, s_.MouseY, 0, fxBlend);
}

// ---- Title and help ----

void TGraph::DrawTitle() {
    // The options list has a taller panel of its own.
    canvas_.Draw(Image("ground"), 0, 0, s_.Window == OpenWindow::OptionsList ? 4 : 0, fxCopy);
    // The ring's points are set by the first tick.
    if (s_.RingX[0] == 0 || s_.RingY[0] == 0) return;
    // Both halves of the ring use patterns 6..11: i = 1 and i = 7 both give 6, and i = 6 and i =
    // 12 both give 11.
    for (int i = 1; i <= 12; ++i)
        canvas_.DrawScaled(Image("piece_1"), s_.RingX[size_t(i - 1)], s_.RingY[size_t(i - 1)], 0.5, i <= 6 ? i + 5 : i - 1, fxAdd);
}

void TGraph::DrawHelp() {
    canvas_.Draw(Image("ground"), 0, 0, 1, fxCopy);
    for (int r = 0; r <= 8; ++r) {
        // Rows 0..7 use buttons 0..7, and row 8 uses button 10 ("Exit"), which skips the empty
        // legend entries 8 and 9.
        const int k = r < 8 ? r : 10;
        canvas_.Draw(Image("button"), 62, 122 + 60 * r, k, fxBlend);
        ShadowText(2, kLegend[k], 130, 132 + 60 * r, 0xFF000000, 0xFFDEDEDE);
    }
    ShadowText(0, "Keys", 640, 160, 0xFF000000, 0xFFF3BF00);
    for (int r = 0; r < int(std::size(kKeys)); ++r) {
        const int y = 212 + 58 * r;
        canvas_.FillRect(640, y, 110, 30, 0xFF151515, fxSub);
        const auto [key, what] = kKeys[r];
        // Centres the key in the 110-pixel box that starts at 640, whose middle is 695; a key 40
        // pixels wide starts at 675.
        const int x = 695 - RoundToEven(TextWidth(2, key) / 2);
        ShadowText(2, key, x, y + 4, 0xFF000000, 0xFFF3BF00);
        ShadowText(2, what, 764, y + 4, 0xFF000000, 0xFFDEDEDE);
    }
}

// ---- The game ----

void TGraph::DrawGame() {
    // Must come before DrawBoard, DrawMoveMarks and DrawClassicBoard, which read shown_ for pieces
    // and marks.
    shown_ = ShownBoard(s_);
    // Over a review the player's own marks (selection, glide) wait for the game.
    const bool reviewing = s_.Review.Phase != ReviewPhase::Closed;
    canvas_.Draw(Image("ground"), 0, 0, s_.Options.Location == 2 ? 3 : 2, fxCopy);
    DrawClocks();
    // The status line, cut before the clocks (the coach's word on a blunder
    // may run long).
    constexpr int kStatusLeft = 17, kStatusRight = 662;
    // The status is cut to the 645 pixels between kStatusLeft and kStatusRight, measured in font
    // 2, the font it is drawn in.
    const std::string status =
        FitToWidth(StatusText(s_), kStatusRight - kStatusLeft, [this](std::string_view text) { return TextWidth(2, text); });
    ShadowText(2, status, kStatusLeft, 726, 0xFF333333, 0xFF00FFFF);
    DrawOpeningName();
    DrawBoard();
    // The glide comes after the board so that the sliding piece covers the pieces standing still.
    // The review panel comes last and covers everything else.
    if (s_.Move.Animating && !reviewing) DrawGlide();
    if (s_.SelectedPiece != 0 && !reviewing) DrawSelectionBox();
    if (s_.Options.ClassicBoard == ClassicStyle::Wood || s_.Options.ClassicBoard == ClassicStyle::Marble) DrawClassicBoard();
    DrawSideButtons();
    if (reviewing) DrawReview();
}

void TGraph::DrawOpeningName() {
    // The status bar's second field: from well clear of the longest turn
    // line to the clocks, in the legend's grey.
    constexpr int kLeft = 264, kRight = 652;
    // With no opening name nothing is drawn, and the field's 388 pixels stay empty.
    const std::string name = OpeningStatusText(s_);
    if (name.empty()) return;
    const std::string shown =
        FitToWidth(name, kRight - kLeft, [this](std::string_view text) { return TextWidth(2, text); });
    ShadowText(2, shown, kLeft, 726, 0xFF333333, 0xFFDEDEDE);
}

void TGraph::DrawClocks() {
    canvas_.Draw(Image("timer"), 664, 713, 0, fxBlend);
    ShadowText(2, FormatClock(s_.Record.WhiteSeconds), 720, 726, 0xFF333333, 0xFFFEFEFE);
    canvas_.Draw(Image("timer"), 844, 713, 1, fxBlend);
    ShadowText(2, FormatClock(s_.Record.BlackSeconds), 900, 726, 0xFF333333, 0xFFFEFEFE);
}

void TGraph::DrawBoard() {
    // Shades come first and pieces last, so every mark lies under the pieces.
    DrawMoveMarks();
    if (SelectionShown()) {
        float corners[4][2];
        QuadOf(s_.SelectedSquare, corners);
        canvas_.FillQuad(corners, kSelectionShade, fxBlend);
        for (int square = 1; square <= 64; ++square) {
            // Each square with its bit set in LegalTargets gets a ring or a dot, chosen by its bit
            // in LegalCaptures.
            if (!IsLegalTarget(square)) continue;
            QuadOf(square, corners);
            DrawTargetMark(corners, IsLegalCapture(square));
        }
    }
    // The markers show only on the player's turn with the review closed. Hover is skipped on the
    // selected square so that the bright marker stays alone there.
    if (s_.State == GameState::YourMove && s_.Review.Phase == ReviewPhase::Closed) {
        if (s_.SelectedSquare != 0) DrawMarker(s_.SelectedSquare, true);
        if (s_.HoverSquare > 0 && s_.HoverSquare != s_.SelectedSquare) DrawMarker(s_.HoverSquare, false);
    }
    // Back rows first, so that nearer pieces cover farther ones.
    for (int square = 1; square <= 64; ++square)
        if (const PieceCode code = shown_.Squares[size_t(square - 1)]) DrawPieceOn(square, code);
}

// Square must be 1..64, because it indexes SquareQuads[square - 1] without a check; the callers
// test the range first.
void TGraph::QuadOf(int square, float corners[4][2]) const {
    const TSquareQuad& quad = SquareQuads[size_t(square - 1)];
    const TScreenPoint offset = BoardOffset();
    // Top, left, bottom, right: a quad's corners in drawing order.
    for (int i = 0; i < 4; ++i) {
        corners[i][0] = float(quad[size_t(i)].X + offset.X);
        corners[i][1] = float(quad[size_t(i)].Y + offset.Y);
    }
}

bool TGraph::SelectionShown() const {
    return s_.Options.ShowLegalMoves == OnOff::On && s_.State == GameState::YourMove && !s_.Move.Animating &&
           s_.Review.Phase == ReviewPhase::Closed && s_.SelectedSquare >= 1 && s_.SelectedSquare <= 64;
}

// Square 1 is bit 0 and square 64 is bit 63; LegalTargets = 0b101 marks squares 1 and 3.
bool TGraph::IsLegalTarget(int square) const { return (s_.LegalTargets >> (square - 1) & 1) != 0; }

bool TGraph::IsLegalCapture(int square) const { return (s_.LegalCaptures >> (square - 1) & 1) != 0; }

void TGraph::DrawTargetMark(const float corners[4][2], bool capture) {
    // A point of the square at (u, v), each 0..1 from the first corner,
    // through the quad's own perspective.
    auto at = [&](double u, double v, float out[2]) {
        // Bilinear blend of the four corners whose weights always sum to 1: (0, 0) gives corner 0,
        // (1, 0) corner 1, (1, 1) corner 2, (0, 1) corner 3, and (0.5, 0.5) the average of all
        // four.
        for (int k = 0; k < 2; ++k)
            out[k] = float((1 - u) * (1 - v) * corners[0][k] + u * (1 - v) * corners[1][k] + u * v * corners[2][k] +
                           (1 - u) * v * corners[3][k]);
    };
    constexpr int kSteps = 24;
    constexpr double kPi = 3.14159265358979323846;
    // A capture gets a ring between 0.37 and 0.47 of the square. Otherwise the inner radius is 0,
    // so each of the 24 quads closes to a wedge at the centre, and together they fill a disc of
    // radius 0.21.
    const double outer = capture ? 0.47 : 0.21, inner = capture ? 0.37 : 0.0;
    for (int i = 0; i < kSteps; ++i) {
        const double a0 = 2 * kPi * i / kSteps, a1 = 2 * kPi * (i + 1) / kSteps;
        float q[4][2];
        at(0.5 + outer * std::cos(a0), 0.5 + outer * std::sin(a0), q[0]);
        at(0.5 + outer * std::cos(a1), 0.5 + outer * std::sin(a1), q[1]);
        at(0.5 + inner * std::cos(a1), 0.5 + inner * std::sin(a1), q[2]);
        at(0.5 + inner * std::cos(a0), 0.5 + inner * std::sin(a0), q[3]);
        canvas_.FillQuad(q, kTargetMark, fxBlend);
    }
}

void TGraph::DrawMoveMarks() {
    // Values outside 1..64, such as 0 for no square, draw nothing.
    auto shade = [&](int square, uint32_t color) {
        if (square < 1 || square > 64) return;
        float corners[4][2];
        QuadOf(square, corners);
        canvas_.FillQuad(corners, color, fxBlend);
    };
    if (s_.Options.ShowLastMove == OnOff::On) {
        shade(shown_.LastMoveFrom, kLastMoveShade);
        shade(shown_.LastMoveTo, kLastMoveShade);
    }
    if (s_.Options.ShowCheck == OnOff::On) shade(shown_.CheckSquare, kCheckShade);
    // Hint squares are shaded whatever the options say.
    shade(shown_.HintFrom, kHintShade);
    shade(shown_.HintTo, kHintShade);
}

void TGraph::DrawMarker(int square, bool bright) {
    if (square < 1 || square > 64) return;
    // The bright marker's height follows s_.Pulse, so it changes as Pulse does; the plain one is
    // always 10 before scaling. A height of 0 or less draws nothing.
    const int n = bright ? s_.Pulse : 10;
    const uint32_t inner = bright ? 0xFF00FFFF : 0xFFFFFFFF;
    const uint32_t outer = bright ? 0xFF333333 : 0xFFBBBBBB;
    const TSquareQuad& quad = SquareQuads[size_t(square - 1)];
    // Shrinks with the quad's first corner by the same perspective factor as the pieces: a factor
    // of 0.8 with n = 10 gives 8 rows.
    const int h = RoundToEven(PerspectiveScale(quad[0].Y, s_.PieceScale) * n);
    const TScreenPoint offset = BoardOffset();
    // For j = 1..h, each of the four corners grows a column upward a few pixels wide, drawn in the
    // inner and outer colours.
    for (int j = 1; j <= h; ++j)
        for (const TScreenPoint& corner : quad) {
            const float cx = float(corner.X + offset.X), cy = float(corner.Y + offset.Y);
            canvas_.PutPixel(cx, cy - float(j) - 1, inner, fxCopy);
            canvas_.PutPixel(cx, cy - float(j) + 1, outer, fxCopy);
            canvas_.PutPixel(cx, cy - float(j), inner, fxCopy);
            canvas_.PutPixel(cx + 1, cy - float(j), outer, fxCopy);
            canvas_.PutPixel(cx - 1, cy - float(j), inner, fxCopy);
        }
}

void TGraph::DrawPieceOn(int square, PieceCode code) {
    const TScreenPoint c = SquareCenter(static_cast<Square>(square), BoardOffset());
    const double scale = PerspectiveScale(c.Y, s_.PieceScale);
    const TPieceAnchor anchor = PieceAnchor(code);
    // The anchor is scaled with the image and subtracted from the square's centre, so the anchor
    // lands on the centre: an anchor of (30, 80) at scale 0.5 draws at (c.X - 15, c.Y - 40).
    canvas_.DrawScaled(Image("zelkor_piece_2"), c.X - RoundToEven(scale * anchor.X), c.Y - RoundToEven(scale * anchor.Y), scale,
                       PiecePattern(code), fxBlend);
}

void TGraph::DrawGlide() {
    const TMoveAnimation& m = s_.Move;
    // The scale comes from the piece's current DrawY, so it changes size as it crosses rows, and
    // fxAdd sets it apart from the standing pieces.
    const double scale = PerspectiveScale(m.DrawY, s_.PieceScale);
    const TPieceAnchor anchor = PieceAnchor(s_.MovingPiece);
    canvas_.DrawScaled(Image("zelkor_piece_2"), m.DrawX - RoundToEven(anchor.X * scale), m.DrawY - RoundToEven(anchor.Y * scale), scale,
                       PiecePattern(s_.MovingPiece), fxAdd);
}

void TGraph::DrawSelectionBox() {
    const PieceCode piece = s_.SelectedPiece;
    const int p = PiecePattern(piece);
    const TPieceAnchor anchor = PieceAnchor(piece);
    // The anchor here is scaled by a fixed 3.33, while the image itself is drawn at
    // s_.PreviewZoom.
    canvas_.DrawScaled(Image("zelkor_piece_1"), 834 - RoundToEven(anchor.X * 3.33), 632 - RoundToEven(anchor.Y * 3.33), s_.PreviewZoom, p,
                       fxBlend);
    canvas_.FillRect(630, 10, 90, 90, 0xFF202020, fxSub);
    // The icon's copy one pixel offset uses fxAdd for negative piece codes and fxShadow for the
    // others, then the icon is drawn over it at (630, 10).
    canvas_.DrawScaled(Image("piece_1"), 631, 11, 1.0, p, piece < 0 ? fxAdd : fxShadow);
    canvas_.DrawScaled(Image("piece_1"), 630, 10, 1.0, p, fxBlend);
    // Positive codes get light text on a dark shadow, and the others the colours swapped.
    if (piece > 0)
        ShadowText(2, PieceName(piece), 730, 18, 0xFF000000, 0xFFDEDEDE);
    else
        ShadowText(2, PieceName(piece), 730, 18, 0xFFDEDEDE, 0xFF222222);
}

void TGraph::DrawClassicBoard() {
    // ClassicScale is a percentage: 125 draws the image and the pieces at 1.25.
    const double f = s_.ClassicScale / 100.0;
    const bool marble = s_.Options.ClassicBoard == ClassicStyle::Marble;
    const bool blackBelow = s_.Options.BottomSide == 1;
    // Patterns 0 and 1 are wood and 2 and 3 marble, each plus 1 when black is below.
    const int pattern = (marble ? 2 : 0) + (blackBelow ? 1 : 0);
    canvas_.DrawScaled(Image("classic"), 10, 64, f, pattern, fxBlend);
    for (int i = 1; i <= 64; ++i) {
        const TScreenRect r = ClassicSquareRect(i, s_.ClassicScale, blackBelow);
        if (s_.Options.ShowLastMove == OnOff::On && (i == shown_.LastMoveFrom || i == shown_.LastMoveTo))
            canvas_.FillRect(r.X, r.Y, r.Size, r.Size, kLastMoveShade, fxBlend);
        if (s_.Options.ShowCheck == OnOff::On && i == shown_.CheckSquare)
            canvas_.FillRect(r.X, r.Y, r.Size, r.Size, kCheckShade, fxBlend);
        if (i == shown_.HintFrom || i == shown_.HintTo) canvas_.FillRect(r.X, r.Y, r.Size, r.Size, kHintShade, fxBlend);
        // The selected square is filled solid white with the review closed, whether or not legal
        // moves are shown. Its piece is drawn after, so it stays visible.
        if (i == s_.SelectedSquare && s_.Review.Phase == ReviewPhase::Closed)
            canvas_.FillRect(r.X, r.Y, r.Size, r.Size, 0xFFFFFFFF, fxCopy);
        if (SelectionShown() && IsLegalTarget(i)) {
            const float x0 = float(r.X), y0 = float(r.Y), x1 = float(r.X + r.Size), y1 = float(r.Y + r.Size);
            // An axis-aligned quad, so the same target mark comes out round here.
            const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            DrawTargetMark(corners, IsLegalCapture(i));
        }
        if (const PieceCode code = shown_.Squares[size_t(i - 1)])
            canvas_.DrawScaled(Image("piece_2"), r.X, r.Y, f, PiecePattern(code), fxBlend);
    }
}

void TGraph::DrawSideButtons() {
    // Button n (1..7) sits at x = 10 + 50(n - 1), and its highlight box starts one pixel inside: n
    // = 3 gives 111 for a button at 110.
    if (s_.HoverButton > 0) canvas_.FillRect(50 * (s_.HoverButton - 1) + 11, 11, 42, 41, 0xFF00FFFF, fxCopy);
    // The first and fourth buttons switch with the options; the last is pattern 10, the same index
    // as "Exit" in kLegend.
    const int patterns[7] = {s_.Options.BottomSide == 1 ? 1 : 0, 2, 3, s_.Options.ClassicBoard == ClassicStyle::Hidden ? 5 : 4, 6, 7, 10};
    for (int i = 0; i < 7; ++i) canvas_.Draw(Image("button"), 10 + 50 * i, 10, patterns[i], fxBlend);
}

void TGraph::DrawPromotionPicker() {
    // Choices 2..5 are boxes at y 281, 381, 481, 581, and HoverPromotion uses the same numbers.
    // Their patterns are i - 1 (1..4) for a white mover and i + 5 (7..10) for black.
    for (int i = 2; i <= 5; ++i) {
        const int y = 281 + 100 * (i - 2);
        if (i == s_.HoverPromotion)
            canvas_.FillRect(630, y, 90, 90, 0xFFFEFEFE, fxBlend);
        else
            canvas_.FillRect(630, y, 90, 90, 0xFF111111, fxSub);
        canvas_.DrawScaled(Image("piece_1"), 630, y, 1.0, IsWhite(s_.Record.Mover()) ? i - 1 : i + 5, fxBlend);
    }
}

// ---- The review ----

namespace {

constexpr uint32_t kPanelShade = 0xC8101010, kPanelEdge = 0xFF5A5A5A, kTitle = 0xFFF3BF00, kPlain = 0xFFDEDEDE,
                   kDim = 0xFF9A9A9A, kShadow = 0xFF000000, kCurrent = 0xFF00C8FF, kCurrentRow = 0x90F3BF00;

// Inaccuracies in yellow, mistakes in orange, blunders in red.
uint32_t MarkColor(review::Mark mark) {
    switch (mark) {
    case review::Mark::Inaccuracy: return 0xFF50E6F0;
    case review::Mark::Mistake: return 0xFF2890FF;
    case review::Mark::Blunder: return 0xFF4848FF;
    case review::Mark::None: break;
    }
    // Mark::None ends here, and gets the plain text colour.
    return kPlain;
}

} // namespace

void TGraph::DrawReview() {
    const TItemBox& p = kReviewPanel;
    const int w = p.Right - p.Left, h = p.Bottom - p.Top;
    canvas_.FillRect(p.Left, p.Top, w, h, kPanelShade, fxBlend);
    // Four one-pixel rectangles give the panel its edge.
    canvas_.FillRect(p.Left, p.Top, w, 1, kPanelEdge, fxCopy);
    canvas_.FillRect(p.Left, p.Bottom - 1, w, 1, kPanelEdge, fxCopy);
    canvas_.FillRect(p.Left, p.Top, 1, h, kPanelEdge, fxCopy);
    canvas_.FillRect(p.Right - 1, p.Top, 1, h, kPanelEdge, fxCopy);
    const int x = kReviewGraph.Left;
    ShadowText(2, "Game review", x, p.Top + 12, kShadow, kTitle);
    const TReviewRecord& r = s_.Review;
    // Until the results are shown, only the progress is drawn, and the return keeps
    // DrawReviewGraph and DrawReviewList from dereferencing a null review.
    if (r.Phase != ReviewPhase::Shown || !r.Review) {
        ShadowText(2, ReviewProgressText(s_), x, p.Top + 52, kShadow, kPlain);
        const int width = kReviewGraph.Right - kReviewGraph.Left;
        canvas_.FillRect(x, p.Top + 84, width, 12, 0xFF303030, fxCopy);
        // Total 0 is skipped to avoid dividing by zero. Otherwise the bar is width * Done / Total,
        // so 400 * 3 / 8 gives 150 pixels.
        if (r.Total > 0) canvas_.FillRect(x, p.Top + 84, width * r.Done / r.Total, 12, kTitle, fxCopy);
        ShadowText(2, "Esc stops the review", x, p.Top + 110, kShadow, kDim);
        return;
    }
    const review::TGameReview& review = *r.Review;
    for (const bool white : {true, false}) {
        // White's line goes at Top + 40 and Black's at Top + 62, each with accuracy on the left
        // and mark counts at 824.
        const int y = p.Top + (white ? 40 : 62);
        ShadowText(2, ReviewAccuracyText(review, white), x, y, kShadow, kPlain);
        ShadowText(2, ReviewMarksText(review, white), 824, y, kShadow, kPlain);
    }
    DrawReviewGraph();
    DrawReviewList();
    ShadowText(2, ReviewMoveTitle(s_), x, kReviewCommentTop, kShadow, kTitle);
    WrappedText(ReviewMoveComment(s_), x, kReviewCommentTop + kReviewRowHeight, kReviewGraph.Right - x,
                kReviewCommentLines, kPlain);
}

void TGraph::DrawReviewGraph() {
    const review::TGameReview& review = *s_.Review.Review;
    const TItemBox& g = kReviewGraph;
    // Scores has one entry per position, so n = size - 1 plies; the curve runs from ply 0 at the
    // left edge to ply n at the right.
    const int n = int(review.Scores.size()) - 1;
    // Black's chances dark above, White's light below, as a board's sides.
    canvas_.FillRect(g.Left, g.Top, g.Right - g.Left, g.Bottom - g.Top, 0xFF383838, fxCopy);
    // The max keeps a single score from dividing by zero. With a width of 600 and n = 40, ply 10
    // lies at Left + 150.
    auto xOf = [&](int ply) { return float(g.Left) + float(g.Right - g.Left) * float(ply) / float(std::max(n, 1)); };
    auto yOf = [&](int ply) {
        // WinningChances is divided by 100, so 100 reaches the top, 0 the bottom and 50 the middle
        // line drawn below.
        return float(g.Bottom) - float(g.Bottom - g.Top) * float(review::WinningChances(review.Scores[size_t(ply)]) / 100);
    };
    for (int i = 0; i < n; ++i) {
        const float q[4][2] = {{xOf(i), yOf(i)}, {xOf(i + 1), yOf(i + 1)}, {xOf(i + 1), float(g.Bottom)}, {xOf(i), float(g.Bottom)}};
        canvas_.FillQuad(q, 0xFFE6E6E6, fxCopy);
    }
    canvas_.FillRect(g.Left, (g.Top + g.Bottom) / 2, g.Right - g.Left, 1, 0xFF808080, fxCopy);
    // Moves[ply - 1] is the move that led to position ply, so its mark sits on that point of the
    // curve as a centred 5 x 5 square. The size check guards a list shorter than n.
    for (int ply = 1; ply <= n && size_t(ply) <= review.Moves.size(); ++ply) {
        const review::Mark mark = review.Moves[size_t(ply - 1)].Marked;
        if (mark == review::Mark::None) continue;
        canvas_.FillRect(RoundToEven(xOf(ply)) - 2, RoundToEven(yOf(ply)) - 2, 5, 5, MarkColor(mark), fxCopy);
    }
    canvas_.FillRect(RoundToEven(xOf(s_.Review.Ply)) - 1, g.Top, 2, g.Bottom - g.Top, kCurrent, fxCopy);
}

void TGraph::DrawReviewList() {
    const TReviewRecord& r = s_.Review;
    const review::TGameReview& review = *r.Review;
    const int rows = ReviewRowCount(review);
    // Each row is one full move, numbered from Start.FullMoveNumber.
    for (int k = 0; k < kReviewListRows && r.FirstRow + k < rows; ++k) {
        const int row = r.FirstRow + k, y = kReviewListTop + kReviewRowHeight * k;
        const std::string number = std::to_string(review.Start.FullMoveNumber + row) + ".";
        ShadowText(2, number, kReviewNumberRight - RoundToEven(TextWidth(2, number)), y, kShadow, kDim);
        for (int column = 0; column < 2; ++column) {
            const int ply = ReviewPlyOf(review, row, column);
            // A ply of 0 from ReviewPlyOf leaves that half of the row empty.
            if (ply == 0) continue;
            const int left = column == 0 ? kReviewWhiteLeft : kReviewBlackLeft;
            if (ply == r.Ply) canvas_.FillRect(left - 4, y - 1, kReviewMoveWidth - 8, kReviewRowHeight, kCurrentRow, fxBlend);
            const review::TMoveReview& move = review.Moves[size_t(ply - 1)];
            ShadowText(2, move.San, left, y, kShadow, kPlain);
            if (move.Marked != review::Mark::None)
                ShadowText(2, review::MarkSign(move.Marked), left + RoundToEven(TextWidth(2, move.San)) + 2, y, kShadow,
                           MarkColor(move.Marked));
        }
    }
    // More rows than shown: a bar beside the list says where the shown ones lie.
    if (rows > kReviewListRows) {
        const int top = kReviewListTop, height = kReviewRowHeight * kReviewListRows;
        canvas_.FillRect(kReviewPanel.Right - 8, top, 3, height, 0xFF303030, fxCopy);
        // The thumb starts at the share of rows scrolled past, and its length is the share shown:
        // 30 rows, 10 shown, a height of 200 and FirstRow 15 give a thumb at top + 100, 66 pixels
        // long.
        canvas_.FillRect(kReviewPanel.Right - 8, top + height * r.FirstRow / rows, 3, height * kReviewListRows / rows, kDim,
                         fxCopy);
    }
}

void TGraph::WrappedText(const std::string& text, int x, int y, int width, int lines, uint32_t color) {
    std::string line;
    size_t at = 0;
    // Fills lines greedily, word by word, and stops after `lines` lines; words beyond them are
    // dropped.
    while (at < text.size() && lines > 0) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        const std::string longer = line.empty() ? word : line + " " + word;
        // A word is only pushed to a new line when the line already holds one, so a word wider
        // than `width` still gets a line of its own.
        if (!line.empty() && TextWidth(2, longer) > width) {
            ShadowText(2, line, x, y, kShadow, color);
            y += kReviewRowHeight;
            --lines;
            line = word;
        } else {
            line = longer;
        }
        // Skips the space, and past the last word `at` goes beyond the text's size, which ends the
        // loop.
        at = end + 1;
    }
    if (!line.empty() && lines > 0) ShadowText(2, line, x, y, kShadow, color);
}

} // namespace zelkor::game
