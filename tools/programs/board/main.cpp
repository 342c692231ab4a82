// zelkor-board: the board component on its own, in a window. A person plays
// against the computer, or two people play, moving pieces with the mouse
// (drag and drop); the component's lower-right corner resizes it, its
// pieces growing with the cells (drawn from the built-in set of twice the
// detail).
//   zelkor-board [--pieces FILE.bmp|FILE.png]
// Keys: W / B the computer plays White / Black (on or off), 1..8 its depth,
// T White on top, C coordinates, G grid lines, A animated moves, N a new
// game, Escape gives up a drag or quits.

#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

#include "chess/view/ChessBoardPainter.h"
#include "platform/Application.h"
#include "platform/canvas/BitmapFile.h"
#include "platform/sdl/SdlEvents.h"

using namespace zelkor;

namespace {

// Subtracted from every mouse coordinate so the component sees its own coordinates, and added
// twice to its width and height to size the window, e.g. a 400-pixel-wide component gives a
// 424-pixel window.
constexpr int kMargin = 12;  // the window around the component

// Binds a board and its painter to one SDL window: mouse events reach the painter in component
// coordinates, keys change board and painter settings, and every invalidation of the painter
// repaints the window through Present.
class TBoardWindow {
public:
    TBoardWindow() {
        // The board takes ownership of the painter through SetView, so the raw pointer has to be
        // read before the move empties `owned`.
        auto owned = std::make_unique<TChessBoardPainter>(board_);
        view_ = owned.get();
        board_.SetView(std::move(owned));
        view_->SetLeft(kMargin);
        view_->SetTop(kMargin);
        view_->SetResizable(true);
        view_->SetScalePieces(true);
        view_->SetDisplayCoords(CoordSet{Coord::West, Coord::South});
        // Until Open creates the window, Present returns at once, so repaints asked for during
        // setup draw nothing.
        view_->OnInvalidate = [this] { Present(); };
        board_.SetSearchDepth(3);
        board_.SetComputerPlaysBlack(true);
        // Mate and draw show up only in the title; an illegal move is handed an empty handler and
        // has no visible effect.
        board_.OnMate = [this](TObject*, Square, Square) { Title("mate"); };
        board_.OnDraw = [this](TObject*) { Title("a draw"); };
        board_.OnIllegalMove = [](TObject*, Square) {};
    }

    // The game starts only once the window exists, so the title and the first repaints of the new
    // game reach it; on failure `error` holds SDL's message.
    bool Open(std::string& error) {
        window_ = SDL_CreateWindow("Zelkor Board", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   view_->Width() + 2 * kMargin, view_->Height() + 2 * kMargin, SDL_WINDOW_SHOWN);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        // Both cursors are created once here and freed in the destructor; HandleEvent switches
        // between them on each motion.
        sizing_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENWSE);
        arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        board_.NewGame();
        Title("");
        return true;
    }

    ~TBoardWindow() {
        // Thinking is stopped and the repaint hook is cleared before the window goes, so no late
        // invalidation draws into a destroyed window.
        board_.StopThinking();
        view_->OnInvalidate = nullptr;
        if (sizing_) SDL_FreeCursor(sizing_);
        if (arrow_) SDL_FreeCursor(arrow_);
        if (window_) SDL_DestroyWindow(window_);
    }

    // Called by main before Open; the bitmap must pass IsPieceSetBitmap, else `error` explains the
    // expected 6-by-4 layout and the painter is left unchanged.
    bool SetPieces(const std::string& path, std::string& error) {
        TBitmap set;
        if (!ReadBitmapFile(path, set, error)) return false;
        if (!TChessBoardPainter::IsPieceSetBitmap(&set)) {
            error = path + ": a piece set is 3 : 2 (6 columns, 4 rows of square cells)";
            return false;
        }
        view_->SetCustomPieceSet(&set);
        return true;
    }

    // Returns true for the event types it handles and false for any other, which are left to the
    // caller.
    bool HandleEvent(const SDL_Event& e) {
        switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // The flag tells the painter whether the left button was the one pressed; other
            // buttons still reach it with false.
            view_->MouseDown(e.button.x - kMargin, e.button.y - kMargin, e.button.button == SDL_BUTTON_LEFT);
            return true;
        case SDL_MOUSEMOTION:
            view_->MouseMove(e.motion.x - kMargin, e.motion.y - kMargin, (e.motion.state & SDL_BUTTON_LMASK) != 0);
            // The cursor follows what the painter reports after each move: the sizing cursor while
            // the pointer is where the component can be resized, the arrow elsewhere.
            SDL_SetCursor(view_->Cursor() == TChessBoardPainter::TCursor::SizeNWSE ? sizing_ : arrow_);
            return true;
        case SDL_MOUSEBUTTONUP:
            view_->MouseUp(e.button.x - kMargin, e.button.y - kMargin, e.button.button == SDL_BUTTON_LEFT);
            return true;
        case SDL_KEYDOWN: Key(e.key.keysym.sym); return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Present();
            return true;
        default: return false;
        }
    }

private:
    // Any key but Escape ends by restarting the computer's thinking and rewriting the title, so
    // after a toggle the computer takes up the move if it now has it; keys with no meaning still
    // do both.
    void Key(SDL_Keycode k) {
        if (k == SDLK_ESCAPE) {
            // Escape gives up a drag first; otherwise it quits.
            if (view_->Dragging())
                view_->CancelDrag();
            else
                TApplication::Instance().Terminate();
            return;
        }
        if (k == SDLK_w) board_.SetComputerPlaysWhite(!board_.ComputerPlaysWhite());
        if (k == SDLK_b) board_.SetComputerPlaysBlack(!board_.ComputerPlaysBlack());
        // SDLK_0 to SDLK_9 are consecutive codes, so pressing 5 gives 5 - 0 = depth 5.
        if (k >= SDLK_1 && k <= SDLK_8) board_.SetSearchDepth(int(k - SDLK_0));
        if (k == SDLK_t) view_->SetWhiteOnTop(!view_->WhiteOnTop());
        // Toggles between no coordinates and the west and south ones the constructor sets.
        if (k == SDLK_c)
            view_->SetDisplayCoords(view_->DisplayCoords().Empty() ? CoordSet{Coord::West, Coord::South} : CoordSet{});
        if (k == SDLK_g) view_->SetBoardLines(!view_->BoardLines());
        if (k == SDLK_a) board_.SetAnimateMoves(!board_.AnimateMoves());
        if (k == SDLK_n) board_.NewGame();
        board_.StartThinking();
        Title("");
    }

    // E.g. computer on Black only at depth 3 after a mate: "Zelkor Board - computer: Black, depth
    // 3 - mate".
    void Title(const std::string& news) {
        if (!window_) return;
        std::string t = "Zelkor Board - computer: ";
        t += board_.ComputerPlaysWhite() ? (board_.ComputerPlaysBlack() ? "both" : "White") : (board_.ComputerPlaysBlack() ? "Black" : "none");
        t += ", depth " + std::to_string(board_.SearchDepth());
        if (!news.empty()) t += " - " + news;
        SDL_SetWindowTitle(window_, t.c_str());
    }

    // The window: the component's surface inside a margin, the moving piece over it.
    void Present() {
        if (!window_) return;
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // The component may have been resized by dragging its corner; the window is set to match
        // and its size read again.
        if (w != view_->Width() + 2 * kMargin || h != view_->Height() + 2 * kMargin) {
            SDL_SetWindowSize(window_, view_->Width() + 2 * kMargin, view_->Height() + 2 * kMargin);
            SDL_GetWindowSize(window_, &w, &h);
        }
        SDL_Surface* screen = SDL_GetWindowSurface(window_);
        if (!screen) return;
        // Fills a frame the size of the window surface with the background colour, in the ARGB
        // layout that the wrapping surface below declares.
        TBitmap frame(screen->w, screen->h, 0xFF3A3F46u);
        TCanvas canvas(frame);
        canvas.Draw(view_->Surface(), view_->Left(), view_->Top());
        const auto& drag = view_->DragImage();
        // The dragged piece is drawn on top of the board at the painter's coordinates; a negative
        // image index draws nothing.
        if (drag.Visible && drag.Image >= 0)
            canvas.DrawMasked(view_->PieceImage(drag.Image), view_->PieceMask(drag.Image), drag.X, drag.Y);
        // SDL wraps the frame's pixels without copying them (a pitch of 4 bytes per pixel), so the
        // blit must happen while `frame` lives; the blit converts to the window's format.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(frame.Pixels().data(), frame.Width(), frame.Height(), 32,
                                                                 frame.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (source) {
            SDL_BlitSurface(source, nullptr, screen, nullptr);
            SDL_FreeSurface(source);
        }
        SDL_UpdateWindowSurface(window_);
    }

    TChessBoard board_;
    TChessBoardPainter* view_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Cursor* sizing_ = nullptr;
    SDL_Cursor* arrow_ = nullptr;
};

} // namespace

// Only `--pieces FILE` is accepted; any other argument prints the usage and exits with 2, and a
// repeated `--pieces` keeps the last file.
int main(int argc, char** argv) {
    std::string pieces;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pieces" && i + 1 < argc) {
            pieces = argv[++i];
        } else {
            std::fprintf(stderr, "usage: zelkor-board [--pieces FILE.bmp|FILE.png]\n");
            return 2;
        }
    }
    TSdlEventSource events;
    if (!events.Ok()) {
        std::fprintf(stderr, "zelkor-board: %s\n", events.Error().c_str());
        return 1;
    }
    TBoardWindow window;
    std::string error;
    // The piece set is applied before the window opens, so a bad file ends the program without
    // showing one.
    if (!pieces.empty() && !window.SetPieces(pieces, error)) {
        std::fprintf(stderr, "zelkor-board: %s\n", error.c_str());
        return 1;
    }
    if (!window.Open(error)) {
        std::fprintf(stderr, "zelkor-board: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    events.OnEvent = [&](const SDL_Event& e) { return window.HandleEvent(e); };
    TApplication::Instance().Run();
    // Cleared after Run returns so no event reaches the window while it is destroyed.
    events.OnEvent = nullptr;
    return 0;
}
