// The Windows build of the game, run under Wine on the test display and
// played as the Linux build is: its launcher, its title screen compared
// with the golden picture, a move on the painted board answered by the
// engine, its close box; content it cannot use; and on a large display its
// title drawn from the double-detail content.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/OwnDisplay.h"
#include "tests/e2e/PlayFixture.h"
#include "tests/support/BuildPaths.h"

using namespace zelkor;
using namespace zelkor::testing_support;
using namespace std::chrono_literals;

namespace {

class WindowsGameTest : public PlayTest {
protected:
    std::unique_ptr<TGameProcess> StartProgram() override { return StartWindowsGame(ZELKOR_WINDOWS_GAME); }
    std::unique_ptr<TGameProcess> StartWindowsGame(const std::string& program) {
        // The Wine server of a test before, on that test's display, ends
        // first: a program it served would take that display's size for
        // this one's.
        EXPECT_EQ(std::system((std::string(ZELKOR_WINE_RUN) + " --wait-server").c_str()), 0);
        // The tests share one Wine prefix, and with it the user's roaming
        // folder: each starts without a game or options kept by another.
        EXPECT_EQ(std::system((std::string(ZELKOR_WINE_RUN) + " --forget-kept").c_str()), 0);
        return Start({}, ZELKOR_WINE_RUN, {program});
    }
    // How much of a region of the window differs from the golden picture:
    // the share of its pixels off by more than `tolerance` in a channel.
    double ShareOff(const TXDriver::TWindowInfo& window, const std::string& golden, int x, int y, int w, int h,
                    int tolerance) {
        const std::vector<uint32_t> want = GoldenRegion(golden, x, y, w, h);
        const std::vector<uint32_t> got = driver.CaptureRegion(window, x, y, w, h);
        if (want.empty() || got.size() != want.size()) return 1.0;
        int off = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (ColorDistance(got[i], want[i]) > tolerance) ++off;
        return double(off) / double(got.size());
    }
};

// The title's parts where nothing moves over them (pieces circle in the
// menu's panel, and the game draws the pointer where it last was): the bar
// left of the panel, the logo, the queen and the king.
struct TRegion {
    const char* what;
    int X, Y, W, H;
};
constexpr TRegion kTitleRegions[] = {
    {"the left bar", 0, 0, 48, 768}, {"the logo", 560, 60, 440, 240}, {"the queen and the king", 596, 366, 290, 290}};

TEST_F(WindowsGameTest, StartsFromItsLauncherShowsTheTitleAndAnswersAMoveThenClosesWithStatus0) {
    CopyContent();
    auto game = StartProgram();
    scene = StartWindowed(*game);
    ASSERT_NE(scene.Id, 0u) << game->ErrorOutput();

    // The same drawing code on the same software renderer, through Wine's
    // OpenGL: on Mesa the title matches the Linux build's golden picture
    // pixel for pixel. The tolerance (8 in a channel, for at most 0.1 % of
    // the pixels) allows for another driver's rounding in the blending and
    // the filtering, and still fails a picture out of place by one pixel,
    // a wrong colour or a missing part.
    for (const TRegion& r : kTitleRegions) {
        SCOPED_TRACE(r.what);
        double off = 1.0;
        TXDriver::WaitUntil([&] { return (off = ShareOff(scene, "title", r.X, r.Y, r.W, r.H, 8)) <= 0.001; }, 20s);
        EXPECT_LE(off, 0.001) << "share of pixels off; the window: " << Keep(scene, "title");
    }

    Click(kItemX, ItemY(1));  // "play game"
    ASSERT_TRUE(WaitFor("castle", kBackdrop, "the castle"));
    ASSERT_TRUE(WaitFor("castle", kStatus, "\"Your move?\""));
    Rest();
    const auto before = Patches();
    const auto e4 = before[SquareIndex(Square::E4) - 1];
    ClickSquare3D("e2", 1);
    ClickSquare3D("e4", 1);
    Rest();
    ASSERT_TRUE(WaitForChange(PiecePatch("e4", 1), e4, "the pawn arriving on e4", 0.15));
    AwaitReply("castle", before, {Square::E2, Square::E3, Square::E4, Square::E5});

    driver.Close(scene);
    EXPECT_EQ(game->Wait(20s), 0) << game->ErrorOutput();
}

// On a display with room for it the window opens at twice the picture's
// size and is drawn at that resolution from the double-detail content: its
// title as the Linux build's golden picture at twice the detail has it,
// within the same tolerance.
class WindowsGameOnALargeDisplayTest : private TLargeDisplay, public WindowsGameTest {};

TEST_F(WindowsGameOnALargeDisplayTest, ShowsTheTitleAtTwiceTheDetail) {
    CopyContent(true);
    auto game = StartProgram();
    scene = StartWindowed(*game, 2048, 1536, "title_2x");
    ASSERT_NE(scene.Id, 0u) << game->ErrorOutput();
    for (const TRegion& r : kTitleRegions) {
        SCOPED_TRACE(r.what);
        double off = 1.0;
        TXDriver::WaitUntil(
            [&] { return (off = ShareOff(scene, "title_2x", 2 * r.X, 2 * r.Y, 2 * r.W, 2 * r.H, 8)) <= 0.001; }, 20s);
        EXPECT_LE(off, 0.001) << "share of pixels off; the window: " << Keep(scene, "title_2x");
    }
    driver.Close(scene);
    EXPECT_EQ(game->Wait(20s), 0) << game->ErrorOutput();
}

// Beside the program the archive but no description: the device failure
// in a message box, and status 1 once it is closed.
TEST_F(WindowsGameTest, MissingDescriptionShowsTheDeviceFailureAndExitsWithStatus1) {
    const fs::path built = fs::path(ZELKOR_WINDOWS_GAME).parent_path();
    fs::copy_file(built / "zelkor.dat", folder / "zelkor.dat");
    for (const auto& entry : fs::directory_iterator(built)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".dll" || entry.path().filename() == "zelkor-chess.exe")
            fs::copy_file(entry.path(), folder / entry.path().filename());
    }
    auto game = StartWindowsGame((folder / "zelkor-chess.exe").string());
    auto launcher = WaitForLauncher();
    ASSERT_NE(launcher.Id, 0u) << game->ErrorOutput();
    StartButtonWindowed(launcher);
    CloseErrorBox(*game);
    EXPECT_NE(game->ErrorOutput().find("Failed initializing video device!"), std::string::npos) << game->ErrorOutput();
}

// Every record of the archive damaged: the game starts without the
// pictures, names what it could not read, and its close box still ends it
// with status 0.
TEST_F(WindowsGameTest, DamagedRecordsAreNamedAndLeftOut) {
    CopyContent();
    DamageEveryRecord();
    auto game = StartProgram();
    auto launcher = WaitForLauncher();
    ASSERT_NE(launcher.Id, 0u) << game->ErrorOutput();
    StartButtonWindowed(launcher);
    TXDriver::TWindowInfo window{};
    ASSERT_TRUE(TXDriver::WaitUntil(
        [&] {
            for (auto& w : driver.FindWindows("Zelkor Chess"))
                if (w.Width == 1024) window = w;
            return window.Id != 0 || !game->Running();
        },
        30s));
    EXPECT_TRUE(TXDriver::WaitUntil([&] { return game->ErrorOutput().find("Zelkor Chess:") != std::string::npos; }, 20s))
        << "what failed must be named: " << game->ErrorOutput();
    ASSERT_TRUE(game->Running()) << game->ErrorOutput();
    driver.Close(window);
    EXPECT_EQ(game->Wait(20s), 0) << game->ErrorOutput();
}

} // namespace
