#pragma once
// A game played on the test display as a person would: the places of the
// menus, the status line and the boards' squares, and the steps that click
// them and wait for what the window shows.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <set>
#include <thread>

#include "chess/rules/ChessBoard.h"
#include "game/geometry/BoardGeometry.h"
#include "tests/e2e/GameFixture.h"
#include "tools/testing/xdrive/MachineLoad.h"

namespace zelkor::testing_support {

using namespace zelkor::game;

struct TRect {
    int X, Y, W, H;
};

// Main menu and options items (their boxes' middles).
constexpr int kItemX = 120;
inline int ItemY(int item) { return 155 + 40 * (item - 1) + 12; }

// The status line's place; "Your move?" there is what the golden castle
// and town pictures show.
constexpr TRect kStatus{10, 718, 240, 32};
// A patch of each scene's background that nothing is drawn over.
constexpr TRect kBackdrop{560, 110, 60, 60};
// A patch of the window drawn for the quit confirmation and the end of a
// game, above the line that says how a game ended.
constexpr TRect kWindowPatch{560, 296, 150, 16};
// The classic board at its first size (27 %), White below.
constexpr TRect kClassic{10, 64, 216, 216};
// Where the pointer rests while the board is read.
constexpr int kRestX = 600, kRestY = 700;

// A square's box on the classic board at 27 %, in window pixels.
inline TRect ClassicSquare(Square sq) {
    const TScreenRect r = ClassicSquareRect(SquareIndex(sq), 27, false);
    return {r.X, r.Y, r.Size, r.Size};
}

// A small patch just above a square's centre on the 3D board: the body of
// a piece standing there, clear of the square's corner markers and of the
// pointer (which hangs below and right of its tip).
inline TRect PiecePatch(std::string_view square, int location) {
    const TScreenPoint c =
        SquareCenter(SquareFromName(square), location == 2 ? TScreenPoint{13, 73} : TScreenPoint{0, 0});
    return {c.X - 4, c.Y - 16, 8, 10};
}

class PlayTest : public GameTest {
protected:
    std::vector<uint32_t> Grab(const TRect& r) { return driver.CaptureRegion(scene, r.X, r.Y, r.W, r.H); }
    // The piece patches of all 64 squares on the castle's board, A8..H1, as
    // `cut` gives each rectangle.
    template <class Cut>
    static std::vector<std::vector<uint32_t>> EachPatch(Cut cut) {
        std::vector<std::vector<uint32_t>> all;
        for (int i = 1; i <= 64; ++i) all.push_back(cut(PiecePatch(SquareName(static_cast<Square>(i)), 1)));
        return all;
    }
    // ... as the window shows them now.
    std::vector<std::vector<uint32_t>> Patches() {
        return EachPatch([&](const TRect& r) { return Grab(r); });
    }
    // Whether a square's patch, other than those in `except`, has changed
    // from `before` (more than `share` of its pixels).
    static bool AnyPatchChanged(const std::vector<std::vector<uint32_t>>& before,
                                const std::vector<std::vector<uint32_t>>& now, const std::set<Square>& except,
                                double share = 0.3) {
        for (int i = 1; i <= 64 && size_t(i) <= before.size() && size_t(i) <= now.size(); ++i)
            if (!except.count(static_cast<Square>(i)) && Changed(before[size_t(i - 1)], now[size_t(i - 1)]) > share)
                return true;
        return false;
    }
    // ... as the starting picture shows them.
    std::vector<std::vector<uint32_t>> StartPatches() {
        return EachPatch([&](const TRect& r) { return GoldenRegion("castle", r.X, r.Y, r.W, r.H); });
    }

    // Share of the pixels that differ clearly between two captures of one place.
    static double Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        if (a.size() != b.size() || a.empty()) return 1.0;
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += ColorDistance(a[i], b[i]) > 40;
        return double(n) / double(a.size());
    }
    // Waits until more than `share` of the place's pixels have changed.
    bool WaitForChange(const TRect& r, const std::vector<uint32_t>& before, const std::string& what, double share = 0.3,
                       std::chrono::milliseconds limit = 20s) {
        if (TXDriver::WaitUntil([&] { return Changed(Grab(r), before) > share; }, limit)) return true;
        ADD_FAILURE() << what << "; the window as it was: " << Keep(scene, what);
        return false;
    }

    bool Shows(const std::string& golden, const TRect& r) { return RegionLike(scene, golden, r.X, r.Y, r.W, r.H); }
    bool WaitFor(const std::string& golden, const TRect& r, const std::string& what, std::chrono::milliseconds limit = 20s) {
        return WaitForRegion(scene, golden, r.X, r.Y, r.W, r.H, what, limit);
    }

    void Click(int x, int y) { driver.Click(scene, x, y); }
    void ClickSquare3D(std::string_view square, int location) {
        const TScreenPoint c =
            SquareCenter(SquareFromName(square), location == 2 ? TScreenPoint{13, 73} : TScreenPoint{0, 0});
        Click(c.X, c.Y);
    }
    void ClickClassic(Square sq) {
        const TRect r = ClassicSquare(sq);
        Click(r.X + r.W / 2, r.Y + r.H / 2);
    }
    // Moves the pointer out of the way and waits until the game shows it
    // there: the game draws its own pointer, so until then a capture may
    // still show it where it was (over the classic board, say). The pointer
    // rests at one of two places in turn, so that it always moves.
    void Rest() {
        restRight_ = !restRight_;
        const TRect place{kRestX + (restRight_ ? 60 : 0), kRestY, 8, 8};
        const auto before = Grab(place);
        driver.MoveTo(scene, place.X, place.Y);
        TXDriver::WaitUntil([&] { return Changed(Grab(place), before) > 0; }, 5s);
    }
    bool restRight_ = false;
    // A place as it stands once it has come to rest: two captures a tenth
    // of a second apart that agree.
    std::vector<uint32_t> Settled(const TRect& r) {
        std::vector<uint32_t> last = Grab(r), now;
        TXDriver::WaitUntil(
            [&] {
                std::this_thread::sleep_for(100ms);
                now = Grab(r);
                const bool same = !now.empty() && now == last;
                last = now;
                return same;
            },
            20s);
        return last;
    }

    // The engine's reply on the 3D board: `before` holds the patches taken
    // ahead of the player's move, `path` the squares the player's piece left,
    // crossed and reached (and the one above, which a piece standing there
    // covers). Any other patch changes when the engine lifts its piece, and
    // "Your move?" shows again once that piece has glided in. (The "Please
    // wait. Thinking..." between the two can be too short to be seen.)
    void AwaitReply(const std::string& golden, const std::vector<std::vector<uint32_t>>& before,
                    const std::set<Square>& path) {
        EXPECT_TRUE(TXDriver::WaitUntil([&] { return AnyPatchChanged(before, Patches(), path); }, 60s))
            << "the engine never replied: " << Keep(scene, "reply");
        WaitFor(golden, kStatus, "\"Your move?\" after the engine's reply", 60s);
    }
    // The engine's reply on the classic board, where pieces arrive at once:
    // a square other than the player's two changes from `before` (the board
    // captured ahead of the player's move), then "Your move?" shows again.
    void AwaitClassicReply(const std::string& golden, const std::vector<uint32_t>& before, Square from, Square to) {
        auto other = [&] {
            for (const int i : ChangedSquares(before, Grab(kClassic), 0))
                if (i != SquareIndex(from) && i != SquareIndex(to)) return true;
            return false;
        };
        EXPECT_TRUE(TXDriver::WaitUntil(other, 60s)) << "the engine never replied: " << Keep(scene, "reply");
        WaitFor(golden, kStatus, "\"Your move?\" after the engine's reply", 60s);
    }
    // The classic board's squares (1..64) with more than a few pixels that
    // differ clearly between two captures of it, `margin` pixels inside
    // each square's edge.
    static std::set<int> ChangedSquares(const std::vector<uint32_t>& before, const std::vector<uint32_t>& now, int margin) {
        std::set<int> changed;
        if (before.size() != now.size()) return changed;
        for (int i = 1; i <= 64; ++i) {
            const TRect r = ClassicSquare(static_cast<Square>(i));
            int n = 0;
            for (int y = r.Y + margin; y < r.Y + r.H - margin; ++y)
                for (int x = r.X + margin; x < r.X + r.W - margin; ++x) {
                    const size_t k = size_t(y - kClassic.Y) * size_t(kClassic.W) + size_t(x - kClassic.X);
                    n += ColorDistance(before[k], now[k]) > 40;
                }
            if (n > 12) changed.insert(i);
        }
        return changed;
    }

    // Escape from the game: the title screen with its main menu.
    void ToMainMenu() {
        driver.Key(scene, "Escape");
        WaitFor("title", {560, 80, 380, 200}, "the title screen");
    }
    void Quit(TGameProcess& game) {
        Click(kItemX, ItemY(4));
        WaitFor("quit", kWindowPatch, "the quit confirmation");
        Click(560, 412);
        EXPECT_EQ(game.Wait(10s), 0) << game.ErrorOutput();
    }
    // From the main menu: the options list, the given items clicked in turn, back.
    void SetOptions(std::initializer_list<int> items) {
        Click(kItemX, ItemY(3));
        WaitFor("options", {86, 152, 100, 24}, "the options list");
        for (int item : items) Click(kItemX, ItemY(item));
        Click(kItemX, ItemY(9));
        WaitFor("title", {86, 300, 5, 5}, "the main menu after the options");
    }

    // The player's move on the castle's painted board and the engine's
    // answer: `before` holds the patches taken ahead of it, `path` the
    // squares the player's piece leaves, crosses and reaches and the one
    // above.
    void MoveAndAwaitReply(std::string_view from, std::string_view to, const std::vector<std::vector<uint32_t>>& before,
                           const std::set<Square>& path) {
        const auto target = before[size_t(SquareIndex(SquareFromName(to)) - 1)];
        ClickSquare3D(from, 1);
        ClickSquare3D(to, 1);
        Rest();
        ASSERT_TRUE(WaitForChange(PiecePatch(to, 1), target, "the pawn arriving on " + std::string(to), 0.15));
        AwaitReply("castle", before, path);
    }

    // Starts the game windowed, and a game in the castle from its menu; the
    // game's process, or nullptr after a failure.
    std::unique_ptr<TGameProcess> StartGameInTheCastle() {
        CopyContent();
        auto game = StartProgram();
        scene = StartWindowed(*game);
        if (scene.Id == 0) return nullptr;
        Click(kItemX, ItemY(1));  // "play game"
        if (!WaitFor("castle", kBackdrop, "the castle") || !WaitFor("castle", kStatus, "\"Your move?\"")) return nullptr;
        return game;
    }

    // The program a test plays: the game built here, unless a test plays
    // another build of it.
    virtual std::unique_ptr<TGameProcess> StartProgram() { return Start(); }

    TXDriver::TWindowInfo scene;
};

} // namespace zelkor::testing_support
