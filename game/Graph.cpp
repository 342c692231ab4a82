#include "game/Graph.h"

#include <cmath>
#include <utility>

namespace zelkor::game {

namespace {

// The last move's squares in amber and a king in check in red, laid
// thinly over the painted squares so that the board shows through; the
// selected piece's square in light cyan, where it may go in green, and a
// hint's two squares in blue.
constexpr uint32_t kLastMoveShade = 0x663CC8FF, kCheckShade = 0x882A2AFF;  // 0xAABBGGRR
constexpr uint32_t kSelectionShade = 0x70FFF0A0, kTargetMark = 0xC0309030, kHintShade = 0x88FF7828;

// The keys of a game, beside the buttons' legend on the help screen.
constexpr std::pair<const char*, const char*> kKeys[8] = {
    {"Esc", "Main menu"},           {"0", "New game"},
    {"1 / 2", "Pieces larger, smaller"}, {"4 / 5", "Board larger, smaller"},
    {"Backspace", "Take back a move"}, {"H", "Hint"},
    {"Ctrl+C", "Copy the game"},     {"Ctrl+V", "Paste a game"}};

const char* const kLegend[11] = {"Black pieces at the bottom", "White pieces at the bottom", "Increase zelkor pieces size",
                                 "Decrease zelkor pieces size", "Hidden classic board", "Show classic board",
                                 "Increase classic board size", "Decrease classic board size", "", "", "Exit"};

} // namespace

TGraph::TGraph(const TSceneState& state, TGfxCanvas& canvas, TGfxImages& images, TGfxFonts& fonts)
    : s_(state), canvas_(canvas), images_(images), fonts_(fonts) {}

void TGraph::Text(int font, std::string_view text, double x, double y, uint32_t top, uint32_t bottom) {
    if (TGfxFont* f = fonts_.Font(font)) f->TextOut(text, x, y, top, bottom, fxBlend);
}

double TGraph::TextWidth(int font, std::string_view text) const {
    const TGfxFont* f = fonts_.Font(font);
    return f ? f->TextWidth(text) : 0;
}

void TGraph::ShadowText(int font, std::string_view text, int x, int y, uint32_t shadow, uint32_t color) {
    Text(font, text, x + 1, y + 1, shadow, shadow);
    Text(font, text, x, y, color, color);
}

TScreenPoint TGraph::BoardOffset() const { return game::BoardOffset(s_.Record, s_.Options.Location); }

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
    for (int i = 1; i <= 12; ++i)
        canvas_.DrawScaled(Image("piece_1"), s_.RingX[size_t(i - 1)], s_.RingY[size_t(i - 1)], 0.5, i <= 6 ? i + 5 : i - 1, fxAdd);
}

void TGraph::DrawHelp() {
    canvas_.Draw(Image("ground"), 0, 0, 1, fxCopy);
    for (int r = 0; r <= 8; ++r) {
        const int k = r < 8 ? r : 10;
        canvas_.Draw(Image("button"), 62, 122 + 60 * r, k, fxBlend);
        ShadowText(2, kLegend[k], 130, 132 + 60 * r, 0xFF000000, 0xFFDEDEDE);
    }
    ShadowText(0, "Keys", 640, 160, 0xFF000000, 0xFFF3BF00);
    for (int r = 0; r < 8; ++r) {
        const int y = 212 + 58 * r;
        canvas_.FillRect(640, y, 110, 30, 0xFF151515, fxSub);
        const auto [key, what] = kKeys[r];
        const int x = 695 - RoundToEven(TextWidth(2, key) / 2);
        ShadowText(2, key, x, y + 4, 0xFF000000, 0xFFF3BF00);
        ShadowText(2, what, 764, y + 4, 0xFF000000, 0xFFDEDEDE);
    }
}

// ---- The game ----

void TGraph::DrawGame() {
    canvas_.Draw(Image("ground"), 0, 0, s_.Options.Location == 2 ? 3 : 2, fxCopy);
    DrawClocks();
    ShadowText(2, StatusText(s_), 17, 726, 0xFF333333, 0xFF00FFFF);
    DrawOpeningName();
    DrawBoard();
    if (s_.Move.Animating) DrawGlide();
    if (s_.SelectedPiece != 0) DrawSelectionBox();
    if (s_.Options.ClassicBoard == ClassicStyle::Wood || s_.Options.ClassicBoard == ClassicStyle::Marble) DrawClassicBoard();
    DrawSideButtons();
}

void TGraph::DrawOpeningName() {
    // The status bar's second field: from well clear of the longest turn
    // line to the clocks, in the legend's grey.
    constexpr int kLeft = 264, kRight = 652;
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
    DrawMoveMarks();
    if (SelectionShown()) {
        float corners[4][2];
        QuadOf(s_.SelectedSquare, corners);
        canvas_.FillQuad(corners, kSelectionShade, fxBlend);
        for (int square = 1; square <= 64; ++square) {
            if (!IsLegalTarget(square)) continue;
            QuadOf(square, corners);
            DrawTargetMark(corners, IsLegalCapture(square));
        }
    }
    if (s_.State == GameState::YourMove) {
        if (s_.SelectedSquare != 0) DrawMarker(s_.SelectedSquare, true);
        if (s_.HoverSquare > 0 && s_.HoverSquare != s_.SelectedSquare) DrawMarker(s_.HoverSquare, false);
    }
    // Back rows first, so that nearer pieces cover farther ones.
    for (int square = 1; square <= 64; ++square)
        if (const PieceCode code = s_.Record.At(square)) DrawPieceOn(square, code);
}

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
           s_.SelectedSquare >= 1 && s_.SelectedSquare <= 64;
}

bool TGraph::IsLegalTarget(int square) const { return (s_.LegalTargets >> (square - 1) & 1) != 0; }

bool TGraph::IsLegalCapture(int square) const { return (s_.LegalCaptures >> (square - 1) & 1) != 0; }

void TGraph::DrawTargetMark(const float corners[4][2], bool capture) {
    // A point of the square at (u, v), each 0..1 from the first corner,
    // through the quad's own perspective.
    auto at = [&](double u, double v, float out[2]) {
        for (int k = 0; k < 2; ++k)
            out[k] = float((1 - u) * (1 - v) * corners[0][k] + u * (1 - v) * corners[1][k] + u * v * corners[2][k] +
                           (1 - u) * v * corners[3][k]);
    };
    constexpr int kSteps = 24;
    constexpr double kPi = 3.14159265358979323846;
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
    auto shade = [&](int square, uint32_t color) {
        if (square < 1 || square > 64) return;
        float corners[4][2];
        QuadOf(square, corners);
        canvas_.FillQuad(corners, color, fxBlend);
    };
    if (s_.Options.ShowLastMove == OnOff::On) {
        shade(s_.LastMoveFrom, kLastMoveShade);
        shade(s_.LastMoveTo, kLastMoveShade);
    }
    if (s_.Options.ShowCheck == OnOff::On) shade(s_.CheckSquare, kCheckShade);
    shade(s_.HintFrom, kHintShade);
    shade(s_.HintTo, kHintShade);
}

void TGraph::DrawMarker(int square, bool bright) {
    if (square < 1 || square > 64) return;
    const int n = bright ? s_.Pulse : 10;
    const uint32_t inner = bright ? 0xFF00FFFF : 0xFFFFFFFF;
    const uint32_t outer = bright ? 0xFF333333 : 0xFFBBBBBB;
    const TSquareQuad& quad = SquareQuads[size_t(square - 1)];
    const int h = RoundToEven(PerspectiveScale(quad[0].Y, s_.PieceScale) * n);
    const TScreenPoint offset = BoardOffset();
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
    canvas_.DrawScaled(Image("zelkor_piece_2"), c.X - RoundToEven(scale * anchor.X), c.Y - RoundToEven(scale * anchor.Y), scale,
                       PiecePattern(code), fxBlend);
}

void TGraph::DrawGlide() {
    const TMoveAnimation& m = s_.Move;
    const double scale = PerspectiveScale(m.DrawY, s_.PieceScale);
    const TPieceAnchor anchor = PieceAnchor(s_.MovingPiece);
    canvas_.DrawScaled(Image("zelkor_piece_2"), m.DrawX - RoundToEven(anchor.X * scale), m.DrawY - RoundToEven(anchor.Y * scale), scale,
                       PiecePattern(s_.MovingPiece), fxAdd);
}

void TGraph::DrawSelectionBox() {
    const PieceCode piece = s_.SelectedPiece;
    const int p = PiecePattern(piece);
    const TPieceAnchor anchor = PieceAnchor(piece);
    canvas_.DrawScaled(Image("zelkor_piece_1"), 834 - RoundToEven(anchor.X * 3.33), 632 - RoundToEven(anchor.Y * 3.33), s_.PreviewZoom, p,
                       fxBlend);
    canvas_.FillRect(630, 10, 90, 90, 0xFF202020, fxSub);
    canvas_.DrawScaled(Image("piece_1"), 631, 11, 1.0, p, piece < 0 ? fxAdd : fxShadow);
    canvas_.DrawScaled(Image("piece_1"), 630, 10, 1.0, p, fxBlend);
    if (piece > 0)
        ShadowText(2, PieceName(piece), 730, 18, 0xFF000000, 0xFFDEDEDE);
    else
        ShadowText(2, PieceName(piece), 730, 18, 0xFFDEDEDE, 0xFF222222);
}

void TGraph::DrawClassicBoard() {
    const double f = s_.ClassicScale / 100.0;
    const bool marble = s_.Options.ClassicBoard == ClassicStyle::Marble;
    const bool blackBelow = s_.Options.BottomSide == 1;
    const int pattern = (marble ? 2 : 0) + (blackBelow ? 1 : 0);
    canvas_.DrawScaled(Image("classic"), 10, 64, f, pattern, fxBlend);
    for (int i = 1; i <= 64; ++i) {
        const TScreenRect r = ClassicSquareRect(i, s_.ClassicScale, blackBelow);
        if (s_.Options.ShowLastMove == OnOff::On && (i == s_.LastMoveFrom || i == s_.LastMoveTo))
            canvas_.FillRect(r.X, r.Y, r.Size, r.Size, kLastMoveShade, fxBlend);
        if (s_.Options.ShowCheck == OnOff::On && i == s_.CheckSquare)
            canvas_.FillRect(r.X, r.Y, r.Size, r.Size, kCheckShade, fxBlend);
        if (i == s_.HintFrom || i == s_.HintTo) canvas_.FillRect(r.X, r.Y, r.Size, r.Size, kHintShade, fxBlend);
        if (i == s_.SelectedSquare) canvas_.FillRect(r.X, r.Y, r.Size, r.Size, 0xFFFFFFFF, fxCopy);
        if (SelectionShown() && IsLegalTarget(i)) {
            const float x0 = float(r.X), y0 = float(r.Y), x1 = float(r.X + r.Size), y1 = float(r.Y + r.Size);
            const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            DrawTargetMark(corners, IsLegalCapture(i));
        }
        if (const PieceCode code = s_.Record.At(i)) canvas_.DrawScaled(Image("piece_2"), r.X, r.Y, f, PiecePattern(code), fxBlend);
    }
}

void TGraph::DrawSideButtons() {
    if (s_.HoverButton > 0) canvas_.FillRect(50 * (s_.HoverButton - 1) + 11, 11, 42, 41, 0xFF00FFFF, fxCopy);
    const int patterns[7] = {s_.Options.BottomSide == 1 ? 1 : 0, 2, 3, s_.Options.ClassicBoard == ClassicStyle::Hidden ? 5 : 4, 6, 7, 10};
    for (int i = 0; i < 7; ++i) canvas_.Draw(Image("button"), 10 + 50 * i, 10, patterns[i], fxBlend);
}

void TGraph::DrawPromotionPicker() {
    for (int i = 2; i <= 5; ++i) {
        const int y = 281 + 100 * (i - 2);
        if (i == s_.HoverPromotion)
            canvas_.FillRect(630, y, 90, 90, 0xFFFEFEFE, fxBlend);
        else
            canvas_.FillRect(630, y, 90, 90, 0xFF111111, fxSub);
        canvas_.DrawScaled(Image("piece_1"), 630, y, 1.0, IsWhite(s_.Record.Mover()) ? i - 1 : i + 5, fxBlend);
    }
}

} // namespace zelkor::game
