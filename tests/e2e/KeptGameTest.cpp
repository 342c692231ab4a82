// The game kept across a real restart of the program: played, quit, started
// again as a new process in the same user folders; "play game" continues
// it where it stood, a new game still asks first, and a game ended in one
// run is in games.pgn for any chess program to open.

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/e2e/PlayFixture.h"

using namespace zelkor;
using namespace zelkor::testing_support;
using namespace std::chrono_literals;

namespace {

class KeptGameTest : public PlayTest {
protected:
    // The folder the game keeps its games in (the test process has its own).
    static fs::path DataFolder() { return fs::path(std::getenv("XDG_DATA_HOME")) / "zelkor-chess"; }
    static fs::path ConfigFolder() { return fs::path(std::getenv("XDG_CONFIG_HOME")) / "zelkor-chess"; }
    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The game started again: its launcher comes up with the box as the
    // last run left it (windowed), and its start button is clicked.
    std::unique_ptr<TGameProcess> StartAgainWindowed() {
        auto game = StartProgram();
        auto launcher = WaitForLauncher();
        if (launcher.Id == 0) return nullptr;
        const int k = std::max(1, launcher.Width / kLauncherW);
        driver.Click(launcher, k * kStartX, k * kStartY);
        scene = driver.WaitForWindow("Zelkor Chess", 1024, 768, 60s);
        if (scene.Id == 0) {
            ADD_FAILURE() << "no 1024 x 768 game window: the launcher's box did not keep the last choice; errors: "
                          << game->ErrorOutput();
            return nullptr;
        }
        ExpectTitleShown(scene, 0, 0, 1.0, "title");
        return game;
    }
};

TEST_F(KeptGameTest, AGameQuitInTheMiddleIsContinuedByTheNextRunAndANewGameStillAsksFirst) {
    std::vector<std::vector<uint32_t>> played;
    {
        auto game = StartGameInTheCastle();
        ASSERT_TRUE(game);
        Rest();
        const auto start = Patches();
        MoveAndAwaitReply("e2", "e4", start, {Square::E2, Square::E3, Square::E4, Square::E5});
        Rest();
        played = Patches();
        ToMainMenu();
        Quit(*game);
    }
    const std::string kept = ReadAll(DataFolder() / "game.pgn");
    EXPECT_NE(kept.find("1. e4 "), std::string::npos) << kept;
    EXPECT_NE(ReadAll(ConfigFolder() / "options.ini").find("Full Screen = No"), std::string::npos);

    auto game = StartAgainWindowed();
    ASSERT_TRUE(game);
    Click(kItemX, ItemY(1));  // "play game"
    ASSERT_TRUE(WaitFor("castle", kBackdrop, "the castle"));
    Rest();
    EXPECT_TRUE(TXDriver::WaitUntil([&] { return !AnyPatchChanged(played, Patches(), {}, 0.05); }, 20s))
        << "the game did not go on where it stood: " << Keep(scene, "continued");
    // "0" asks first, as in the run that began the game; Cancel keeps it.
    driver.Key(scene, "0");
    ASSERT_TRUE(WaitFor("quit", kWindowPatch, "the new-game confirmation"));
    Click(462, 412);
    ASSERT_TRUE(TXDriver::WaitUntil([&] { return !Shows("quit", kWindowPatch); }, 20s)) << Keep(scene, "confirmation");
    EXPECT_TRUE(TXDriver::WaitUntil([&] { return !AnyPatchChanged(played, Patches(), {}, 0.05); }, 20s))
        << Keep(scene, "cancelled");
    // Take-back reaches back into the first run's moves.
    Rest();
    const auto before = Patches();
    driver.Key(scene, "BackSpace");
    EXPECT_TRUE(TXDriver::WaitUntil([&] { return AnyPatchChanged(before, Patches(), {}, 0.3); }, 20s))
        << "Backspace took nothing back: " << Keep(scene, "take-back");
    ToMainMenu();
    Quit(*game);
    EXPECT_EQ(ReadAll(DataFolder() / "game.pgn").find("1. e4 "), std::string::npos) << "the take-back was not kept";
}

} // namespace
