/*
 * Draws the chessboard component onto an off-screen surface and turns mouse presses and drags into
 * moves. The constructor parses the embedded piece bitmaps, and BuildPieceImages cuts the built-in
 * or custom set into 12 image and mask pairs, indexed by piece letter. Paint derives the cell size
 * from the component's size, rebuilds the pieces when that size changed, and then draws the
 * border, squares and pieces in that order, each layer over the last. Single-square redraws,
 * slides and drags reuse the same surface and end with Invalidate. MouseDown, MouseMove and
 * MouseUp form a press, drag and drop sequence that either hands an accepted move to the board or
 * puts the piece back.
 */
#include "chess/view/ChessBoardPainter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "chess/core/EngineSquares.h"
#include "chess/core/Piece.h"
#include "chess/view/BoardPieceSet.h"

namespace zelkor {

TChessBoardPainter::TChessBoardPainter(TChessBoard& board) : board_(board) {
    const std::span<const TEmbeddedFile> sets = BoardPieceSet();
    std::string error;
    // The first embedded file is the normal set and the second is the double-detail set used only
    // for resampling. Parse errors collect in `error` and are not reported.
    if (!sets.empty()) ParseBmp(sets[0].Bytes.data(), sets[0].Bytes.size(), builtInSet_, error);
    if (sets.size() > 1) ParseBmp(sets[1].Bytes.data(), sets[1].Bytes.size(), builtInLarge_, error);
    // -1 marks a piece with no image: PieceImageIndex passes it on, and DrawPiece then draws
    // nothing.
    imageIndex_.fill(-1);
    BuildPieceImages();
}

// ---- Properties ----

void TChessBoardPainter::SetSizeOfSquare(int value) {
    // Only the width is set, with the border counted once per side. For example, a square of 40
    // and a border of 10 give 340. Paint later recomputes the cell size from the width and height.
    sizeOfSquare_ = value;
    SetWidth(8 * value + 2 * sizeOfBorder_);
}

void TChessBoardPainter::SetSizeOfBorder(int value) {
    sizeOfBorder_ = value;
    SetWidth(8 * sizeOfSquare_ + 2 * value);
}

void TChessBoardPainter::SetWhiteOnTop(bool value) {
    whiteOnTop_ = value;
    Repaint();
}

void TChessBoardPainter::SetDisplayCoords(CoordSet value) {
    displayCoords_ = value;
    Repaint();
}

void TChessBoardPainter::SetBoardLines(bool value) {
    boardLines_ = value;
    Repaint();
}

void TChessBoardPainter::SetLineStyle(const TPen& value) {
    lineStyle_ = value;
    Repaint();
}

void TChessBoardPainter::SetSquareColorLight(TColor value) {
    squareColorLight_ = value;
    Repaint();
}

void TChessBoardPainter::SetSquareColorDark(TColor value) {
    squareColorDark_ = value;
    Repaint();
}

void TChessBoardPainter::SetBorderColor(TColor value) {
    borderColor_ = value;
    Repaint();
}

void TChessBoardPainter::SetSquareLight(const TBitmap& value) {
    squareLight_ = value;
    Repaint();
}

void TChessBoardPainter::SetSquareDark(const TBitmap& value) {
    squareDark_ = value;
    Repaint();
}

void TChessBoardPainter::SetBorderBitmap(const TBitmap& value) {
    borderBitmap_ = value;
    Repaint();
}

void TChessBoardPainter::SetCustomPieceSet(const TBitmap* value) {
    // A bitmap without the piece-set shape is ignored and the current set stays. A null pointer
    // clears the custom set, so BuildPieceImages falls back to the built-in one.
    if (value && !IsPieceSetBitmap(value)) return;
    customPieceSet_ = value ? *value : TBitmap();
    BuildPieceImages();
    Repaint();
}

void TChessBoardPainter::SetCoordFont(const TFont& value) {
    coordFont_ = value;
    Repaint();
}

// ---- Geometry ----

Square TChessBoardPainter::SquareFromPoint(int x, int y) const {
    const int s = sizeOfSquare_;
    const int px = x - BoardLeft(), py = y - BoardTop();
    // Points on the border or outside it give Square::None. So does a cell size of zero or less,
    // which also keeps the divisions below from dividing by zero.
    if (s <= 0 || px < 0 || py < 0 || px >= 8 * s || py >= 8 * s) return Square::None;
    int c = std::min(px / s, 7), r = std::min(py / s, 7);
    // With White on top, the board is drawn turned half round, so both column and row are
    // mirrored. The top-left cell (0, 0) then maps to index 63.
    if (whiteOnTop_) c = 7 - c, r = 7 - r;
    return BoardSquare(r * 8 + c);
}

TPoint TChessBoardPainter::CellOf(Square sq) const {
    const int i = EngineSquare(sq);
    // The inverse of SquareFromPoint: engine index i gives column i % 8 and row i / 8, before the
    // same mirroring. For example, index 10 is column 2, row 1.
    int c = i % 8, r = i / 8;
    if (whiteOnTop_) c = 7 - c, r = 7 - r;
    return {c, r};
}

TPoint TChessBoardPainter::SquareOrigin(Square sq) const {
    const TPoint cell = CellOf(sq);
    return {BoardLeft() + cell.X * sizeOfSquare_, BoardTop() + cell.Y * sizeOfSquare_};
}

// ---- Pieces ----

namespace {

// A piece and its mask shrunk (or grown) to `size` by area averaging: a
// pixel's share of the piece decides its mask (half or more: the piece),
// its colour is the piece's colour under it.
void ResamplePiece(const TBitmap& image, const TBitmap& mask, int size, TBitmap& outImage, TBitmap& outMask) {
    const int from = image.Width();
    outImage = TBitmap(size, size, 0xFFFFFFFFu);
    outMask = TBitmap(size, size, 0xFFFFFFFFu);
    // Source pixels per target pixel. For example, 80 down to 40 gives 2.0, so target pixel 3
    // spans source pixels [6, 8).
    const double step = double(from) / size;
    // How much of source pixel `i` lies in [lo, hi).
    auto overlap = [](int i, double lo, double hi) { return std::max(0.0, std::min(i + 1.0, hi) - std::max(double(i), lo)); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double fx0 = x * step, fx1 = (x + 1) * step, fy0 = y * step, fy1 = (y + 1) * step;
            double covered = 0, area = 0, r = 0, g = 0, b = 0;
            // Source pixels only partly inside the span are weighted by the fraction inside it.
            // The ceil takes in the last partial pixel, and the min keeps the range inside the
            // source.
            for (int sy = int(fy0); sy < std::min(from, int(std::ceil(fy1))); ++sy)
                for (int sx = int(fx0); sx < std::min(from, int(std::ceil(fx1))); ++sx) {
                    const double w = overlap(sx, fx0, fx1) * overlap(sy, fy0, fy1);
                    area += w;
                    if ((mask.Pixel(sx, sy) & 0xFFFFFF) != 0) continue;  // white: not the piece
                    const uint32_t p = image.Pixel(sx, sy);
                    covered += w;
                    r += w * ((p >> 16) & 0xFF), g += w * ((p >> 8) & 0xFF), b += w * (p & 0xFF);
                }
            // Target pixels less than half covered by the piece stay white in both bitmaps, that
            // is, background. For example, coverage 1.5 out of an area of 4 is left white.
            if (area <= 0 || covered * 2 < area) continue;
            // Dividing by the covered weight rather than the area averages only the piece's own
            // pixels, so background colour does not bleed into the edges.
            auto channel = [&](double sum) { return uint32_t(std::lround(sum / covered)); };
            outImage.SetPixel(x, y, 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b));
            outMask.SetPixel(x, y, 0xFF000000u);
        }
}

} // namespace

void TChessBoardPainter::SetScalePieces(bool value) {
    if (scalePieces_ == value) return;
    scalePieces_ = value;
    BuildPieceImages();
}

void TChessBoardPainter::BuildPieceImages() {
    const bool custom = IsPieceSetBitmap(&customPieceSet_);
    const TBitmap& set = custom ? customPieceSet_ : builtInSet_;
    // Clearing first means an empty set leaves no images and every index at -1, so no piece is
    // drawn.
    pieceImages_.clear();
    imageIndex_.fill(-1);
    // Records the cell size these images were built for, so Paint can tell when scaled pieces need
    // rebuilding.
    builtFor_ = sizeOfSquare_;
    if (set.Empty()) return;
    // A set has four rows of cells: white images, white masks, black images, black masks. The cell
    // size is therefore a quarter of the height; for example, a height of 160 gives 40.
    pieceSize_ = set.Height() / 4;
    // Drawn at the cells' size: from the set of twice the detail, unless
    // the cells are the set's own size.
    const bool resample = scalePieces_ && !custom && sizeOfSquare_ != pieceSize_ && IsPieceSetBitmap(&builtInLarge_);
    const TBitmap& from = resample ? builtInLarge_ : set;
    const int p = from.Height() / 4;
    for (int pair = 0; pair < 2; ++pair)
        for (int col = 0; col < 6; ++col) {
            // The image comes from row 2 * pair and its mask from the row below it. The column is
            // the piece kind, in the order PieceImageIndex reads back.
            TPieceImage piece{from.Crop(col * p, 2 * pair * p, p, p), from.Crop(col * p, (2 * pair + 1) * p, p, p)};
            if (resample) {
                TPieceImage sized;
                ResamplePiece(piece.Image, piece.Mask, sizeOfSquare_, sized.Image, sized.Mask);
                piece = std::move(sized);
            }
            pieceImages_.push_back(std::move(piece));
            imageIndex_[size_t(pair * 6 + col)] = int(pieceImages_.size()) - 1;
        }
    // Only resampled images match the cell. Otherwise pieceSize_ stays the set's cell size, and
    // DrawPiece centres the image in the cell by their difference.
    if (resample) pieceSize_ = sizeOfSquare_;
}

int TChessBoardPainter::PieceImageIndex(char letter) const {
    // The white pieces' images first, then the black ones', each in the
    // engines' order of kinds.
    const int kind = PieceIndexOfLetter(letter);
    // For example, a black piece of kind 2 reads slot 8. A letter with no kind gives -1.
    return kind < 0 ? -1 : imageIndex_[static_cast<size_t>(kind + (SideOfLetter(letter) == Side::White ? 0 : 6))];
}

// ---- Drawing ----

void TChessBoardPainter::FillCells(TCanvas& canvas, const TBitmap& bitmap, TColor color) {
    // A usable bitmap is tiled from the surface origin, so separate fills of single cells line up
    // with each other. Otherwise the current clip is filled with the colour.
    if (IsUsableBitmap(&bitmap))
        canvas.TileBitmap(bitmap, 0, 0);
    else
        canvas.FillClip(color);
}

void TChessBoardPainter::Paint() {
    if (!built_) {
        BuildPieceImages();
        built_ = true;
    }
    // The board is always square; its cells follow the component's size.
    const int s = ((width_ + height_) / 2 - 2 * sizeOfBorder_) / 8;
    // For example, width 340, height 360 and border 10 give s = (350 - 20) / 8 = 41, and the board
    // then becomes 348 pixels square.
    sizeOfSquare_ = s;
    // Only scaled pieces depend on the cell size, so unscaled images are never rebuilt here.
    if (scalePieces_ && builtFor_ != s) BuildPieceImages();
    // The max keeps the surface at least one pixel wide when s comes out zero or negative.
    width_ = std::max(1, 8 * s + 2 * sizeOfBorder_);
    height_ = width_;
    // The surface is reallocated only on a size change. Otherwise each layer below paints over the
    // previous frame.
    if (surface_.Width() != width_ || surface_.Height() != height_) surface_ = TBitmap(width_, height_);
    DrawBorder();
    DrawSquares();
    DrawPieces();
    Invalidate();
}

void TChessBoardPainter::DrawBorder() {
    TCanvas canvas(surface_);
    const int b = sizeOfBorder_, w = width_, h = height_, s = sizeOfSquare_;
    // Excluding the inner board limits the fill to the frame.
    canvas.ExcludeClipRect({b, b, w - b, h - b});
    FillCells(canvas, borderBitmap_, borderColor_);

    const int fs = coordFont_.PointSize();
    // `a` centres the label across the border's thickness, `off` centres it along its cell, and
    // `q` raises file letters by a quarter of the text height.
    const int a = (b - fs) / 2 + 1, off = (s - fs) / 2, q = canvas.TextHeight("0", coordFont_) / 4;
    for (int i = 0; i < 8; ++i) {
        // With White on top, ranks read 1 to 8 downwards and files H to A across, matching the
        // mirrored cells.
        const std::string rank(1, char('0' + (whiteOnTop_ ? i + 1 : 8 - i)));
        const std::string file(1, (whiteOnTop_ ? "HGFEDCBA" : "ABCDEFGH")[i]);
        if (displayCoords_.Has(Coord::West)) canvas.TextOut(a, i * s + b + off, rank, coordFont_);
        // East and South labels use the same offset `a`, measured from w - b, where the far border
        // begins.
        if (displayCoords_.Has(Coord::East)) canvas.TextOut(w + a - b, i * s + b + off, rank, coordFont_);
        if (displayCoords_.Has(Coord::North)) canvas.TextOut(i * s + b + off, a - q, file, coordFont_);
        if (displayCoords_.Has(Coord::South)) canvas.TextOut(i * s + b + off, h + a - b - q, file, coordFont_);
    }
    // w serves both axes because Paint keeps the surface square.
    const TPoint outer[] = {{0, 0}, {w - 1, 0}, {w - 1, w - 1}, {0, w - 1}, {0, 0}};
    canvas.Polyline(outer, lineStyle_);
    const TPoint inner[] = {{b - 1, b - 1}, {w - b, b - 1}, {w - b, w - b}, {b - 1, w - b}, {b - 1, b - 1}};
    canvas.Polyline(inner, lineStyle_);
}

void TChessBoardPainter::DrawSquares() {
    const int b = sizeOfBorder_, s = sizeOfSquare_;
    // Two passes, dark then light. Each is clipped to the inner board with the other colour's
    // cells excluded, so one fill or tiling covers every cell of that colour.
    for (const bool light : {false, true}) {
        TCanvas canvas(surface_);
        canvas.IntersectClipRect({b, b, width_ - b, height_ - b});
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (((c + r) % 2 == 0) != light) canvas.ExcludeClipRect({b + c * s, b + r * s, b + (c + 1) * s, b + (r + 1) * s});
        if (light)
            FillCells(canvas, squareLight_, squareColorLight_);
        else
            FillCells(canvas, squareDark_, squareColorDark_);
    }
    // The lines come last because the fills would cover them.
    DrawGridLines();
}

void TChessBoardPainter::DrawGridLines() {
    if (!boardLines_) return;
    TCanvas canvas(surface_);
    const TPen pen{lineStyle_.Color, 1};
    const int b = sizeOfBorder_, s = sizeOfSquare_;
    // Only the seven inner lines each way are drawn here; the outer edge belongs to the frame
    // DrawBorder draws. Only the pen's colour is taken, at width 1.
    for (int i = 1; i <= 7; ++i) {
        canvas.Line({b + i * s, b}, {b + i * s, height_ - b}, pen);
        canvas.Line({b, b + i * s}, {width_ - b, b + i * s}, pen);
    }
}

void TChessBoardPainter::DrawPieces() {
    // The squares are the Square values 1 to 64, each looked up on the board.
    for (int i = 1; i <= 64; ++i) {
        const Square sq = static_cast<Square>(i);
        if (board_.PieceAt(sq) != Blank) DrawPiece(sq, board_.PieceAt(sq));
    }
}

void TChessBoardPainter::DrawPiece(Square sq, char letter) {
    const int index = PieceImageIndex(letter);
    // Nothing is drawn for a letter without an image or before Paint has allocated the surface.
    if (index < 0 || surface_.Empty()) return;
    const TPoint o = SquareOrigin(sq);
    // Negative when the piece images are larger than the cell, which shifts the image up and left
    // so it stays centred.
    const int d = (sizeOfSquare_ - pieceSize_) / 2;
    TCanvas canvas(surface_);
    canvas.DrawMasked(pieceImages_[size_t(index)].Image, pieceImages_[size_t(index)].Mask, o.X + d, o.Y + d);
}

void TChessBoardPainter::DrawEmptySquare(Square sq) {
    if (!IsBoardSquare(sq) || surface_.Empty()) return;
    TCanvas canvas(surface_);
    const TPoint o = SquareOrigin(sq);
    canvas.IntersectClipRect({o.X, o.Y, o.X + sizeOfSquare_, o.Y + sizeOfSquare_});
    // Refills just this cell with the same bitmap or colour DrawSquares uses. Tiling from the
    // origin keeps the pattern aligned with the neighbouring cells.
    if (IsLightSquare(sq))
        FillCells(canvas, squareLight_, squareColorLight_);
    else
        FillCells(canvas, squareDark_, squareColorDark_);
}

void TChessBoardPainter::DrawSquare(Square sq, char piece) {
    DrawEmptySquare(sq);
    // The whole grid is redrawn because the refill covered this cell's share of the lines.
    DrawGridLines();
    if (piece != Blank) DrawPiece(sq, piece);
    Invalidate();
}

// ---- Slides ----

std::vector<TPoint> TChessBoardPainter::SlidePath(int x1, int y1, int x2, int y2, bool knight) {
    std::vector<TPoint> path;
    // Equal ends give an empty path, so AnimateMove only shows and then hides the slide image.
    if (x1 == x2 && y1 == y2) return path;
    // A knight moves along x first, then along y, one pixel per step. The second leg starts one
    // past y1 so the corner is not repeated. For example, (0,0) to (2,1) gives (0,0), (1,0),
    // (2,0), (2,1).
    if (knight) {
        const int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
        for (int x = x1; x1 != x2; x += sx) {
            path.push_back({x, y1});
            if (x == x2) break;
        }
        for (int y = x1 != x2 ? y1 + sy : y1; y1 != y2; y += sy) {
            path.push_back({x2, y});
            if (y == y2) break;
        }
        return path;
    }
    const int dx = x2 - x1, dy = y2 - y1;
    // Other pieces step one pixel along the longer axis and interpolate the shorter one,
    // truncating. For example, (0,0) to (4,2) gives y values 0, 0, 1, 1, 2. dx cannot be zero here
    // because equal ends returned early.
    if (std::abs(dx) >= std::abs(dy)) {
        const int sx = dx > 0 ? 1 : -1;
        for (int x = x1;; x += sx) {
            path.push_back({x, y1 + int(double(dy) * (x - x1) / dx)});
            if (x == x2) break;
        }
    } else {
        const int sy = dy > 0 ? 1 : -1;
        for (int y = y1;; y += sy) {
            path.push_back({x1 + int(double(dx) * (y - y1) / dy), y});
            if (y == y2) break;
        }
    }
    return path;
}

void TChessBoardPainter::AnimateMove(Square oldSq, Square newSq, int delay) {
    // While the drag image shows, no slide is run: the image is hidden and the method returns.
    if (drag_.Visible) {
        drag_.Visible = false;
        Invalidate();
        return;
    }
    const char piece = board_.PieceAt(oldSq);
    const TPoint a = SquareOrigin(oldSq), b = SquareOrigin(newSq);
    // Positions are offset by left_ and top_, the same offset MouseMove applies to drag_.
    drag_ = {true, a.X + left_, a.Y + top_, PieceImageIndex(piece)};
    Invalidate();
    using Clock = std::chrono::steady_clock;
    // Knights are recognised by letter in either case, so both colours move in an L.
    for (const TPoint& p : SlidePath(a.X + left_, a.Y + top_, b.X + left_, b.Y + top_, piece == 'N' || piece == 'n')) {
        // `delay` is the least time, in milliseconds, spent on each pixel step, so a 100-step
        // slide with delay 2 takes over 200 ms. A delay below 1 adds no wait.
        const auto began = Clock::now();
        drag_.X = p.X;
        drag_.Y = p.Y;
        Invalidate();
        // The main thread waits here without handling messages, as the board's slide always has.
        if (delay >= 1)
            while (Clock::now() - began <= std::chrono::milliseconds(delay)) {
            }
    }
    drag_.Visible = false;
    Invalidate();
}

// ---- Mouse ----

void TChessBoardPainter::MouseDown(int x, int y, bool left) {
    // A left press while the corner resize cursor shows starts resizing instead of pressing a
    // piece.
    if (resizable_ && cursor_ == TCursor::SizeNWSE && left) {
        resizing_ = true;
        return;
    }
    const Square sq = SquareFromPoint(x, y);
    // A press on an empty square or off the board clears any earlier press, so the mouse moves
    // that follow start no drag.
    pressed_ = Square::None;
    if (sq != Square::None && board_.PieceAt(sq) != Blank) {
        pressed_ = sq;
        pressX_ = x;
        pressY_ = y;
    }
}

void TChessBoardPainter::MouseMove(int x, int y, bool leftHeld) {
    if (resizable_) {
        // The corner is the 10-pixel area at the bottom right. Once resizing, the resize cursor
        // stays even after the pointer leaves that area.
        const bool corner = x >= width_ - 10 && x <= width_ && y >= height_ - 10 && y <= height_;
        if (corner) {
            cursor_ = TCursor::SizeNWSE;
            if (leftHeld && !dragging_) resizing_ = true;
        } else if (!resizing_) {
            cursor_ = TCursor::Default;
        }
        if (resizing_) {
            // The size follows the larger of x and y, clamped to the limits. For example, a
            // pointer at (300, 320) with limits 100 to 600 gives 320. Only the width is set; Paint
            // derives the cells from it.
            const int v = std::clamp(std::max(x, y), resizeMinSize_, resizeMaxSize_);
            if (v != width_) {
                width_ = v;
                Repaint();
            }
            return;
        }
    }
    if (pressed_ == Square::None || !leftHeld) return;
    if (!dragging_) {
        // Movement under kDragThreshold on both axes still counts as a click, not a drag.
        if (std::abs(x - pressX_) < kDragThreshold && std::abs(y - pressY_) < kDragThreshold) return;
        // The drag begins: the piece leaves its cell and follows the pointer.
        dragging_ = true;
        // The board gets the source with no target yet, and the cell is cleared so the piece looks
        // lifted off the board.
        board_.SetDragSquares(pressed_, Square::None);
        DrawEmptySquare(pressed_);
        DrawGridLines();
        drag_.Image = PieceImageIndex(board_.PieceAt(pressed_));
        drag_.Visible = true;
    }
    // Centres the image on the pointer.
    drag_.X = x + left_ - sizeOfSquare_ / 2;
    drag_.Y = y + top_ - sizeOfSquare_ / 2;
    Invalidate();
}

void TChessBoardPainter::MouseUp(int x, int y, bool left) {
    if (resizing_) {
        resizing_ = false;
        return;
    }
    if (!left) return;
    const Square source = pressed_;
    pressed_ = Square::None;
    // A press that never became a drag ends here, with no move and no redraw.
    if (!dragging_) return;
    dragging_ = false;
    drag_.Visible = false;
    const Square target = SquareFromPoint(x, y);
    // A drop is taken when the engine is not thinking and the move is legal
    // (or the piece goes back where it was).
    const bool accepted =
        target != Square::None && !board_.Thinking() && (target == source || board_.IsLegalMove(source, target));
    if (!accepted) {
        DragCancelled(source);
        return;
    }
    board_.SetDragSquares(source, target);
    // Dropping a piece back on its own square redraws it and plays nothing.
    if (target == source) {
        DrawSquare(source, board_.PieceAt(source));
        return;
    }
    // The drag squares are set before PlayMove, so the board already knows both ends of the drag.
    board_.PlayMove(source, target);
}

void TChessBoardPainter::CancelDrag() {
    // Without a drag in progress nothing changes, and a plain press stays recorded.
    if (!dragging_) return;
    const Square source = pressed_;
    pressed_ = Square::None;
    dragging_ = false;
    DragCancelled(source);
}

void TChessBoardPainter::DragCancelled(Square source) {
    // Shared by refused drops and CancelDrag: it hides the drag image, redraws the piece on its
    // source cell, clears the target and reports the source to OnIllegalMove if one is set.
    drag_.Visible = false;
    DrawSquare(source, board_.PieceAt(source));
    board_.SetDragSquares(source, Square::None);
    if (board_.OnIllegalMove) board_.OnIllegalMove(&board_, source);
}

} // namespace zelkor
