// The game's window scales: the user may resize (and so maximise) it, the
// 1024 x 768 picture is scaled into it with its aspect kept and bars beside
// it, and clicks land where the picture shows what they hit. On a display
// with room for it, the window opens at twice the size. With the
// double-detail content beside the game, a window that shows the picture
// large is drawn at its own resolution from that content, and the game
// changes content as the window crosses the threshold.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/e2e/GameFixture.h"
#include "tests/e2e/OwnDisplay.h"
#include "tests/support/BuildPaths.h"

using namespace zelkor;
using namespace zelkor::testing_support;

namespace {

// Main menu items (their boxes' middles) and the quit confirmation's "Quit".
constexpr int kItemX = 120;
int ItemY(int item) { return 155 + 40 * (item - 1) + 12; }
constexpr int kQuitX = 560, kQuitY = 412;

// Points of the castle's picture where nothing moves or is drawn over it:
// the windows, the wall between them, the floor beside the board.
const std::vector<std::pair<int, int>> kCastlePoints = {{470, 100}, {760, 100}, {470, 60}, {590, 140}, {900, 400}};

class ScaledWindowTest : public GameTest {
protected:
    // Each pixel of a part of the window (window pixels) against the same
    // part of a picture of the window's own in the golden set, which
    // ZELKOR_UPDATE_GOLDEN=1 writes from the window; at most 1 % of them
    // off by more than a little, once the window has come to that.
    void ExpectWindowPartLikeGolden(const TXDriver::TWindowInfo& window, const std::string& golden, int x, int y, int w,
                                    int h) {
        const std::string path = std::string(ZELKOR_GOLDEN_DIR) + "/" + golden + ".png";
        std::string error;
        if (const char* update = std::getenv("ZELKOR_UPDATE_GOLDEN"); update && std::string(update) == "1") {
            const std::vector<uint32_t> got = driver.Capture(window);
            ASSERT_EQ(got.size(), size_t(window.Width) * size_t(window.Height)) << "the window could not be read";
            ASSERT_TRUE(WritePng(path, TPixelSheet{window.Width, window.Height, got}, error)) << error;
            return;
        }
        TPixelSheet want;
        ASSERT_TRUE(ReadPng(path, want, error)) << error << " (ZELKOR_UPDATE_GOLDEN=1 writes it)";
        ASSERT_EQ(want.Width, window.Width);
        ASSERT_EQ(want.Height, window.Height);
        int off = 0;
        TXDriver::WaitUntil(
            [&] {
                const std::vector<uint32_t> got = driver.Capture(window);
                if (got.size() != size_t(window.Width) * size_t(window.Height)) return false;
                off = 0;
                for (int j = y; j < y + h; ++j)
                    for (int i = x; i < x + w; ++i) {
                        const size_t k = size_t(j) * size_t(window.Width) + size_t(i);
                        off += ColorDistance(got[k], want.Pixels[k]) > 24;
                    }
                return off * 100 <= w * h;
            },
            // A change of content set after a change of size reads and
            // makes the whole set again: slow under a sanitizer.
            90s);
        EXPECT_LE(off * 100, w * h) << off << " pixels of " << golden << " differ: " << Keep(window, golden);
    }
    // Each pixel of a part of the picture (scene pixels) shown at twice its
    // size: every pixel of the golden picture as a block of two by two.
    void ExpectDoubled(const TXDriver::TWindowInfo& window, const std::string& golden, int x, int y, int w, int h) {
        const std::vector<uint32_t> got = driver.Capture(window);
        ASSERT_EQ(got.size(), size_t(window.Width) * size_t(window.Height)) << "the window could not be read";
        const TPixelSheet& want = Golden(golden);
        int off = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                for (int d = 0; d < 4; ++d) {
                    const size_t k = size_t(2 * j + d / 2) * size_t(window.Width) + size_t(2 * i + d % 2);
                    off += ColorDistance(got[k], want.Pixels[size_t(j) * 1024 + size_t(i)]) > 8;
                }
        EXPECT_EQ(off, 0) << "pixels not doubled from " << golden << ": " << Keep(window, golden);
    }

    // A point of the picture (scene pixels) clicked where the window shows it.
    void ClickScene(const TXDriver::TWindowInfo& window, int x, int y, int x0, int y0, double scale) {
        driver.Click(window, x0 + int(std::lround(x * scale)), y0 + int(std::lround(y * scale)));
    }
    // "play game" from the title, the castle shown, then back and out
    // through the quit confirmation, all through the scaled picture.
    void PlayThenQuit(TGameProcess& game, const TXDriver::TWindowInfo& window, int x0, int y0, double scale) {
        ClickScene(window, kItemX, ItemY(1), x0, y0, scale);
        ExpectScreenShown(window, "castle", kCastlePoints, x0, y0, scale);
        driver.Key(window, "Escape");
        ExpectTitleShown(window, x0, y0, scale);
        ClickScene(window, kItemX, ItemY(4), x0, y0, scale);
        ExpectScreenShown(window, "quit", {{560, 300}, {700, 310}}, x0, y0, scale);
        ClickScene(window, kQuitX, kQuitY, x0, y0, scale);
        EXPECT_EQ(game.Wait(10s), 0) << game.ErrorOutput();
    }
};

TEST_F(ScaledWindowTest, AResizedWindowShowsThePictureLetterboxedAndClicksLandWhereItShows) {
    CopyContent();
    auto game = Start();
    auto scene = StartWindowed(*game);
    ASSERT_NE(scene.Id, 0u) << "on a display smaller than twice the picture the window opens at its size";
    EXPECT_TRUE(driver.Resizable(scene)) << "the window can be resized and maximised";

    driver.Resize(scene, 1280, 900);
    ASSERT_TRUE(TXDriver::WaitUntil([&] { return driver.Refresh(scene) && scene.Width == 1280 && scene.Height == 900; }, 20s))
        << "the window is " << scene.Width << " x " << scene.Height;
    // The height limits the picture: 1200 x 900, with bars of 40 on each side.
    const double scale = 900.0 / 768.0;
    const int x0 = (1280 - int(std::lround(1024 * scale))) / 2;
    ExpectTitleShown(scene, x0, 0, scale);
    EXPECT_TRUE(TXDriver::WaitUntil([&] { return driver.Pixel(scene, x0 / 2, 450) == 0x000000u && driver.Pixel(scene, 1280 - x0 / 2, 450) == 0x000000u; }, 10s))
        << "the bars beside the picture: " << Keep(scene, "bars");
    // The left bar and the logo, where nothing moves.
    ExpectWindowPartLikeGolden(scene, "scaled_window", 0, 0, x0 + 20, 900);
    ExpectWindowPartLikeGolden(scene, "scaled_window", 700, 60, 500, 300);
    PlayThenQuit(*game, scene, x0, 0, scale);
}

class DoubleSizeTest : private TLargeDisplay, public ScaledWindowTest {};

// The launcher opens at twice its size too, its splash and letters drawn at
// that resolution, and its clicks land where it shows its controls.
TEST_F(DoubleSizeTest, TheLauncherOpensAtTwiceItsSizeDrawnAtThatResolution) {
    CopyContent();
    driver.MoveTo({}, 10, 10);
    auto game = Start();
    auto launcher = WaitForLauncher();
    ASSERT_EQ(launcher.Width, 2 * kLauncherW);
    ASSERT_EQ(launcher.Height, 2 * kLauncherH);
    ExpectWindowPartLikeGolden(launcher, "launcher_2x", 0, 0, launcher.Width, launcher.Height);
    StartButtonWindowed(launcher);  // full screen unticked, then the button, both at twice their places
    auto scene = driver.WaitForWindow("Zelkor Chess", 2048, 1536, 20s);
    ASSERT_NE(scene.Id, 0u) << "no game window: " << game->ErrorOutput();
    driver.Close(scene);
    EXPECT_EQ(game->Wait(20s), 0) << game->ErrorOutput();
}

// A damaged double-detail set is not used: the large window shows the 1x
// content, and the game names what it could not read.
TEST_F(DoubleSizeTest, ADamagedDoubleDetailSetLeavesThe1xContentAndIsNamed) {
    CopyContent(true);
    DamageEveryRecord("2x/zelkor.dat");
    auto game = Start();
    auto scene = StartWindowed(*game, 2048, 1536);
    ASSERT_NE(scene.Id, 0u);
    ClickScene(scene, kItemX, ItemY(1), 0, 0, 2.0);
    ExpectScreenShown(scene, "castle", kCastlePoints, 0, 0, 2.0);
    driver.Close(scene);
    EXPECT_EQ(game->Wait(20s), 0) << game->ErrorOutput();
    EXPECT_NE(game->ErrorOutput().find("ground"), std::string::npos) << game->ErrorOutput();
}

// Without the double-detail content: the picture's pixels doubled.
TEST_F(DoubleSizeTest, OnADisplayTwiceThePicturesSizeTheWindowOpensAtTwiceTheSize) {
    CopyContent();
    auto game = Start();
    auto scene = StartWindowed(*game, 2048, 1536);
    ASSERT_NE(scene.Id, 0u);
    ExpectDoubled(scene, "title", 560, 60, 440, 240);  // the logo
    PlayThenQuit(*game, scene, 0, 0, 2.0);
}

// With it: the logo as the golden picture at twice the detail has it; the
// window made small, the game goes on with the 1x content (the logo as the
// 1x golden picture has it), and large again, with the double detail.
TEST_F(DoubleSizeTest, ALargeWindowIsDrawnFromTheDoubleDetailContentAndASmallOneFromThe1xContent) {
    CopyContent(true);
    auto game = Start();
    auto scene = StartWindowed(*game, 2048, 1536, "title_2x");
    ASSERT_NE(scene.Id, 0u);
    ExpectWindowPartLikeGolden(scene, "title_2x", 1120, 120, 880, 480);
    auto resize = [&](int w, int h) {
        driver.Resize(scene, w, h);
        ASSERT_TRUE(TXDriver::WaitUntil([&] { return driver.Refresh(scene) && scene.Width == w && scene.Height == h; }, 20s))
            << "the window is " << scene.Width << " x " << scene.Height;
    };
    // Into a game, which the changes of size leave where it is.
    ClickScene(scene, kItemX, ItemY(1), 0, 0, 2.0);
    ExpectScreenShown(scene, "castle", kCastlePoints, 0, 0, 2.0);
    resize(1024, 768);
    ExpectScreenShown(scene, "castle", kCastlePoints, 0, 0, 1.0);
    driver.Key(scene, "Escape");
    ExpectTitleShown(scene, 0, 0, 1.0);
    ExpectWindowPartLikeGolden(scene, "title", 560, 60, 440, 240);
    resize(2048, 1536);
    ExpectTitleShown(scene, 0, 0, 2.0, "title_2x");
    ExpectWindowPartLikeGolden(scene, "title_2x", 1120, 120, 880, 480);
    ClickScene(scene, kItemX, ItemY(4), 0, 0, 2.0);
    ExpectScreenShown(scene, "quit", {{560, 300}, {700, 310}}, 0, 0, 2.0);
    ClickScene(scene, kQuitX, kQuitY, 0, 0, 2.0);
    EXPECT_EQ(game->Wait(10s), 0) << game->ErrorOutput();
}

} // namespace
