// The scene's windows without a window: the screen changes with their
// music cues, each window's hover boxes and clicks, and the options.

#include <gtest/gtest.h>

#include "game/logic/Windows.h"
#include "tests/chess/BoardFixture.h"
#include "tests/game/GameParts.h"

using namespace zelkor;
using namespace zelkor::game;
using namespace zelkor::testing_support;

namespace {

class WindowsTest : public ::testing::Test, protected TGameParts {
protected:
    void SetUp() override {
        windows.OnPlaySound = [this](SoundCue cue) { sounds.push_back(cue); };
        windows.OnPlayMusic = [this](Theme t) { music.push_back(t); };
        windows.OnStopMusic = [this] { ++stops; };
        windows.OnTerminate = [this] { terminated = true; };
    }
    // The engine stops before the listeners below go.
    void TearDown() override { board.StopThinking(); }

    // A movement onto item `item` of the open window (its box's middle), then a click.
    void ClickItem(TItemBox (*box)(int), int item) {
        const TItemBox b = box(item);
        const int x = (b.Left + b.Right) / 2, y = (b.Top + b.Bottom) / 2;
        windows.HoverTest(x, y);
        ASSERT_EQ(s.HoverItem, item);
        windows.Click();
    }
    void ClickOption(int item) { ClickItem(OptionItemBox, item); }

    TSceneWindows windows{s, flow, board, clock};
    std::vector<SoundCue> sounds;
    std::vector<Theme> music;
    int stops = 0;
    bool terminated = false;
};

} // namespace

TEST_F(WindowsTest, ScreenChangesFollowTheTableWithTheirMusic) {
    struct Step {
        const char* What;
        TItemBox (*Box)(int);
        int Item;
        ScreenMode Screen;
        OpenWindow Window;
        std::vector<Theme> Music;  // cues of this step
    } steps[] = {
        {"help", MainMenuItemBox, 2, ScreenMode::Help, OpenWindow::HelpBar, {Theme::Main}},
        {"options from help", HelpBarButtonBox, 2, ScreenMode::Menu, OpenWindow::OptionsList, {}},
        {"return: already the title, no cue", OptionItemBox, 9, ScreenMode::Menu, OpenWindow::MainMenu, {}},
        {"help again", MainMenuItemBox, 2, ScreenMode::Help, OpenWindow::HelpBar, {Theme::Main}},
        {"menu from help", HelpBarButtonBox, 1, ScreenMode::Menu, OpenWindow::MainMenu, {Theme::Title}},
        {"quit", MainMenuItemBox, 4, ScreenMode::Menu, OpenWindow::QuitConfirm, {}},
        {"cancel", QuitButtonBox, 1, ScreenMode::Menu, OpenWindow::MainMenu, {}},
        {"play game", MainMenuItemBox, 1, ScreenMode::Game, OpenWindow::NoWindow, {Theme::Main}},
    };
    s.Screen = ScreenMode::Menu;
    s.Window = OpenWindow::MainMenu;
    for (const Step& step : steps) {
        music.clear();
        ClickItem(step.Box, step.Item);
        EXPECT_EQ(s.Screen, step.Screen) << step.What;
        EXPECT_EQ(s.Window, step.Window) << step.What;
        EXPECT_EQ(s.HoverItem, 0) << step.What;
        EXPECT_EQ(music, step.Music) << step.What;
    }
    EXPECT_TRUE(clock.Enabled()) << "a new game runs its clocks";
    EXPECT_EQ(sounds, std::vector<SoundCue>{SoundCue::Click}) << "only the options list's Return sounds; menu, help bar and quit are silent";
    windows.ShowMainMenu();
    EXPECT_FALSE(clock.Enabled()) << "leaving the game stops the clocks";
    windows.ShowQuitConfirm();
    ClickItem(QuitButtonBox, 2);
    EXPECT_TRUE(terminated);
}

TEST_F(WindowsTest, HoverBoxesAreExclusiveAndAMissClearsTheHover) {
    s.Window = OpenWindow::MainMenu;
    windows.HoverTest(87, 156);
    EXPECT_EQ(s.HoverItem, 1);
    windows.HoverTest(86, 156);
    EXPECT_EQ(s.HoverItem, 0);
    windows.HoverTest(100, 179);
    EXPECT_EQ(s.HoverItem, 0) << "between the first and the second item";
    windows.HoverTest(100, 196);
    EXPECT_EQ(s.HoverItem, 2);
    s.Window = OpenWindow::GameMenu;
    windows.HoverTest(416, 410);
    EXPECT_EQ(s.HoverItem, 0) << "the gap between two buttons";
    windows.HoverTest(418, 410);
    EXPECT_EQ(s.HoverItem, 2);
    // A click acts on the hover, wherever it happens.
    s.Window = OpenWindow::NoWindow;
    windows.HoverTest(0, 0);
    EXPECT_EQ(s.HoverItem, 2) << "no window: the hover is left alone";
}

// The end-of-game window (window_1 at 287, 450 wide) holds its four buttons
// inside the rule its title stands on (x 317 to 707), side by side.
TEST(WindowBoxes, TheEndOfGameWindowsFourButtonsLieInsideItsFrame) {
    ASSERT_EQ(kGameMenuItems.size(), 4u);
    for (int i = 1; i <= 4; ++i) {
        const TItemBox box = GameMenuButtonBox(i);
        EXPECT_GE(box.Left, 317) << i;
        EXPECT_LE(box.Right, 707) << i;
        if (i < 4) {
            EXPECT_LT(box.Right, GameMenuButtonBox(i + 1).Left) << i;
        }
    }
    EXPECT_EQ(GameMenuButtonBox(1).Left - 317, 707 - GameMenuButtonBox(4).Right) << "centred";
}

TEST_F(WindowsTest, DifficultyCyclesThroughFixedDepthAndSetsTheEngineDepth) {
    windows.ShowOptions();
    struct Expect {
        int Difficulty, DepthChoice, EngineDepth;
        const char* Shown;
        const char* Depth;
    } cycle[] = {
        {3, 0, 5, "Medium", "Adaptive"},   {4, 0, 7, "Hard", "Adaptive"},   {7, 0, 7, "Master", "Adaptive"},
        {1, 1, 1, "Fixed Depth", "1"},     {5, 0, 2, "Beginner", "Adaptive"}, {6, 0, 3, "Novice", "Adaptive"},
        {2, 0, 3, "Easy", "Adaptive"},
    };
    for (const Expect& e : cycle) {
        ClickOption(2);
        EXPECT_EQ(s.Options.Difficulty, e.Difficulty);
        EXPECT_EQ(s.Options.DepthChoice, e.DepthChoice);
        EXPECT_EQ(s.Record.EngineDepth, e.EngineDepth);
        EXPECT_EQ(OptionValueText(s.Options, 1), e.Shown);
        EXPECT_EQ(OptionValueText(s.Options, 2), e.Depth);
    }
}

// The lines after "Return": the thinking-time limit and full rules reach
// the board at once; a new game at a gentle level gives the board its way of
// choosing, and any other level takes it away.
TEST_F(WindowsTest, TheLinesAfterReturnSetTheEngineAndANewGameTakesTheLevel) {
    windows.ShowOptions();
    EXPECT_EQ(OptionValueText(s.Options, 9), "None");
    for (const auto& [seconds, shown] : {std::pair{1, "1 s"}, {2, "2 s"}, {5, "5 s"}, {10, "10 s"}, {0, "None"}}) {
        ClickOption(10);
        EXPECT_EQ(s.Options.ThinkingLimit, seconds);
        EXPECT_EQ(OptionValueText(s.Options, 9), shown);
        EXPECT_EQ(board.ThinkingTimeLimit(), seconds * 1000);
    }
    EXPECT_EQ(OptionValueText(s.Options, 10), "No");
    ClickOption(11);
    EXPECT_EQ(OptionValueText(s.Options, 10), "Yes");
    EXPECT_TRUE(board.FullRules());
    EXPECT_EQ(sounds, std::vector<SoundCue>(6, SoundCue::Click)) << "the new lines click too";

    for (int i = 0; i < 3; ++i) ClickOption(2);  // Easy -> Medium -> Hard -> Master
    flow.ResetGame();
    EXPECT_EQ(board.MasterTime(), LevelInfo(Level::Master).MoveMs);
    EXPECT_FALSE(board.Gentleness());
    ClickOption(2);  // Fixed Depth
    ClickOption(2);  // Beginner
    flow.ResetGame();
    EXPECT_EQ(board.MasterTime(), 0);
    ASSERT_TRUE(board.Gentleness());
    EXPECT_EQ(board.Gentleness()->Depth, LevelInfo(Level::Beginner).Gentle->Depth);
    EXPECT_TRUE(board.FullRules());
    ClickOption(2);  // Novice
    ClickOption(2);  // Easy
    flow.ResetGame();
    EXPECT_FALSE(board.Gentleness());
    EXPECT_EQ(board.SearchDepth(), 3);
}

TEST_F(WindowsTest, DepthChangesOnlyAtFixedDepthAndWrapsAfterTen) {
    windows.ShowOptions();
    ClickOption(3);
    EXPECT_EQ(s.Options.DepthChoice, 0) << "not at a fixed depth";
    EXPECT_EQ(s.Record.EngineDepth, 3);
    for (int i = 0; i < 4; ++i) ClickOption(2);  // to Fixed Depth, depth 1
    for (int i = 0; i < 9; ++i) ClickOption(3);
    EXPECT_EQ(s.Options.DepthChoice, 10);
    EXPECT_EQ(s.Record.EngineDepth, 10);
    EXPECT_EQ(OptionValueText(s.Options, 2), "10");
    ClickOption(3);
    EXPECT_EQ(s.Options.DepthChoice, 1);
    EXPECT_EQ(s.Record.EngineDepth, 1);
    // The depth reaches the board at the next new game; the board keeps it within 1..8.
    board.SetSearchDepth(5);
    flow.ResetGame();
    EXPECT_EQ(board.SearchDepth(), 1);
}

TEST_F(WindowsTest, OtherOptionsToggleOrCycleAndEveryItemClickSounds) {
    windows.ShowOptions();
    ClickOption(1);
    EXPECT_EQ(OptionValueText(s.Options, 0), "Brunettes");
    ClickOption(4);
    EXPECT_EQ(OptionValueText(s.Options, 3), "Town");
    ClickOption(5);
    EXPECT_EQ(OptionValueText(s.Options, 4), "Wood");
    EXPECT_EQ(s.Options.LastClassicStyle, ClassicStyle::Wood);
    ClickOption(5);
    EXPECT_EQ(OptionValueText(s.Options, 4), "Marble");
    EXPECT_EQ(s.Options.LastClassicStyle, ClassicStyle::Marble);
    ClickOption(5);
    EXPECT_EQ(OptionValueText(s.Options, 4), "None");
    EXPECT_EQ(s.Options.LastClassicStyle, ClassicStyle::Marble) << "hiding keeps the last style";
    ClickOption(7);
    EXPECT_EQ(OptionValueText(s.Options, 6), "No");
    // The marks of the last move and of a king in check: shown by default.
    EXPECT_EQ(OptionValueText(s.Options, 11), "Shown");
    EXPECT_EQ(OptionValueText(s.Options, 12), "Shown");
    ClickOption(12);
    EXPECT_EQ(OptionValueText(s.Options, 11), "Hidden");
    EXPECT_EQ(OptionValueText(s.Options, 12), "Shown");
    ClickOption(13);
    EXPECT_EQ(OptionValueText(s.Options, 12), "Hidden");
    ClickOption(12);
    EXPECT_EQ(OptionValueText(s.Options, 11), "Shown");
    ClickOption(9);
    EXPECT_EQ(s.Window, OpenWindow::MainMenu);
    EXPECT_EQ(sounds, std::vector<SoundCue>(10, SoundCue::Click)) << "each options click, Return too, plays the click";
}

// Below the rule after "Return" the lines come four a page: each row is
// hovered and clicked on its page, and the click changes the value of its
// line and of no other, with the click; an empty row has no hover, no
// click and no sound. Above the rule the rows are their lines on any page.
TEST_F(WindowsTest, BelowTheRuleEachRowIsTheLineOfItsPageAndAnEmptyRowIsInert) {
    EXPECT_EQ(kOptionPageCount, 2) << "seven lines after Return, four a page";
    struct Case {
        int Page, Row, Line;  // Line 0: an empty row
    } cases[] = {
        {1, 10, 10}, {1, 11, 11}, {1, 12, 12}, {1, 13, 13},  // Time Limit, Full Rules, Last Move, Check
        {2, 10, 14}, {2, 11, 15}, {2, 12, 16}, {2, 13, 0},   // Legal Moves, Keep Games, Coach, an empty row
        {2, 4, 4},   {2, 7, 7},                              // above the rule: Location, Sound Effects
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << c.Page << ", row " << c.Row);
        SetDefaultOptions(s);
        windows.ShowOptions();
        for (int page = 1; page < c.Page; ++page) ClickOption(kOptionPageItem);
        ASSERT_EQ(windows.OptionsPage(), c.Page);
        EXPECT_EQ(OptionLineAt(c.Row, c.Page), c.Line);
        const TGameOptions before = s.Options;
        sounds.clear();
        const TItemBox b = OptionItemBox(c.Row);
        windows.HoverTest((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
        EXPECT_EQ(s.HoverItem, c.Line != 0 ? c.Row : 0);
        windows.Click();
        for (int k = 0; k < int(kOptionLabels.size()); ++k) {
            const bool changed = OptionValueText(s.Options, k) != OptionValueText(before, k);
            EXPECT_EQ(changed, k + 1 == c.Line) << kOptionLabels[size_t(k)];
        }
        if (c.Line == 0) {
            EXPECT_EQ(s.Options, before);
        }
        EXPECT_EQ(sounds, std::vector<SoundCue>(c.Line != 0 ? 1 : 0, SoundCue::Click));
        EXPECT_EQ(windows.OptionsPage(), c.Page);
        EXPECT_EQ(s.Window, OpenWindow::OptionsList);
    }
    // Rows and pages outside the list show no line.
    for (const auto& [row, page] : {std::pair{0, 1}, {kOptionPageItem, 1}, {kOptionPageItem + 1, 1}, {10, 0}, {10, 3}})
        EXPECT_EQ(OptionLineAt(row, page), 0) << "row " << row << ", page " << page;
}

// "More Options" turns the page with the click, the last to the first, and
// changes no option; the list opens again at its first page however it is
// reached.
TEST_F(WindowsTest, MoreOptionsTurnsThePagesRoundAndTheListOpensAtTheFirst) {
    windows.ShowOptions();
    const TGameOptions before = s.Options;
    for (const auto& [page, shown] : {std::pair{2, "2 / 2"}, {1, "1 / 2"}, {2, "2 / 2"}}) {
        ClickOption(kOptionPageItem);
        EXPECT_EQ(windows.OptionsPage(), page);
        EXPECT_EQ(OptionPageText(windows.OptionsPage()), shown);
        EXPECT_EQ(s.HoverItem, kOptionPageItem);
    }
    EXPECT_EQ(s.Options, before);
    EXPECT_EQ(sounds, std::vector<SoundCue>(3, SoundCue::Click));

    struct Way {
        const char* What;
        std::function<void()> Reopen;
    } ways[] = {
        {"Return, then options from the main menu",
         [this] {
             ClickOption(kOptionReturnItem);
             ClickItem(MainMenuItemBox, 3);
         }},
        {"the help bar's Options",
         [this] {
             windows.ShowHelp();
             ClickItem(HelpBarButtonBox, 2);
         }},
    };
    for (const Way& way : ways) {
        windows.ShowOptions();
        ClickOption(kOptionPageItem);
        ASSERT_EQ(windows.OptionsPage(), 2) << way.What;
        way.Reopen();
        EXPECT_EQ(s.Window, OpenWindow::OptionsList) << way.What;
        EXPECT_EQ(windows.OptionsPage(), 1) << way.What;
    }
}

// The two-valued lines of the second page, wherever they show: each
// click toggles its own setting and nothing else, from its default.
TEST_F(WindowsTest, TheSecondPagesTogglesChangeTheirOwnSettingOnly) {
    struct Case {
        int Line;
        std::string_view Label, First, Second;
        OnOff TGameOptions::*Field;
    } cases[] = {
        {15, "Keep Games", "Yes", "No", &TGameOptions::KeepGames},
        {16, "Coach", "Off", "On", &TGameOptions::Coach},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        SetDefaultOptions(s);
        windows.ShowOptions();
        EXPECT_EQ(kOptionLabels[size_t(c.Line - 1)], c.Label);
        EXPECT_EQ(OptionValueText(s.Options, c.Line - 1), c.First);
        for (std::string_view shown : {c.Second, c.First}) {
            TGameOptions expected = s.Options;
            expected.*c.Field = Toggled(s.Options.*c.Field);
            windows.OptionClick(c.Line);
            EXPECT_EQ(s.Options, expected);
            EXPECT_EQ(OptionValueText(s.Options, c.Line - 1), shown);
        }
        EXPECT_EQ(s.Window, OpenWindow::OptionsList);
    }
}

TEST_F(WindowsTest, MusicOffStopsTheMusicAndOnRestartsNothing) {
    windows.ShowOptions();
    ClickOption(6);
    EXPECT_EQ(s.Options.MusicOn, OnOff::Off);
    EXPECT_EQ(stops, 1);
    ClickOption(6);
    EXPECT_EQ(s.Options.MusicOn, OnOff::On);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(music.empty());
}

TEST_F(WindowsTest, EnginePriorityCyclesAndReachesTheBoardAtOnce) {
    windows.ShowOptions();
    const TThreadPriority expected[] = {TThreadPriority::tpNormal, TThreadPriority::tpHigher, TThreadPriority::tpHighest,
                                        TThreadPriority::tpLowest, TThreadPriority::tpLower};
    const char* shown[] = {"Normal", "Higher", "Highest", "Lowest", "Lower"};
    for (size_t i = 0; i < 5; ++i) {
        ClickOption(8);
        EXPECT_EQ(board.ThinkingPriority(), expected[i]);
        EXPECT_EQ(OptionValueText(s.Options, 7), shown[i]);
    }
}

TEST_F(WindowsTest, EndOfGameWindowCancelRematchAndMenu) {
    windows.StartGame();
    board.SetComputerPlaysBlack(false);
    s.State = GameState::GameOver;
    s.Window = OpenWindow::GameMenu;
    ClickItem(GameMenuButtonBox, 1);
    EXPECT_EQ(s.Window, OpenWindow::NoWindow);
    EXPECT_EQ(s.State, GameState::GameOver) << "a finished game stays finished";
    s.Window = OpenWindow::GameMenu;
    ClickItem(GameMenuButtonBox, 2);
    EXPECT_EQ(s.Window, OpenWindow::NoWindow);
    EXPECT_EQ(s.State, GameState::YourMove) << "Rematch starts a new game";
    board.SetComputerPlaysBlack(false);
    s.Window = OpenWindow::GameMenu;
    music.clear();
    ClickItem(GameMenuButtonBox, 3);
    EXPECT_EQ(s.Screen, ScreenMode::Menu);
    EXPECT_EQ(s.Window, OpenWindow::MainMenu);
    EXPECT_EQ(music, std::vector<Theme>{Theme::Title});
    EXPECT_EQ(sounds, std::vector<SoundCue>(3, SoundCue::Click));
}

// A game in progress is never thrown away by a single key or click: "play
// game" goes on with it, clocks and all, and "Rematch" asks first. Before
// the first move and after the end there is nothing to lose.
TEST_F(WindowsTest, AGameInProgressGoesOnFromTheMenuAndANewGameAsksFirst) {
    flow.AttachBoardEvents();
    windows.StartGame();
    board.SetComputerPlaysBlack(false);
    EXPECT_FALSE(flow.GameInProgress()) << "nothing to lose before the first move";
    ASSERT_TRUE(Play(board, "e2e4"));
    ASSERT_TRUE(Play(board, "e7e5"));
    EXPECT_TRUE(flow.GameInProgress());
    const std::string position = board.Position();
    s.Record.WhiteSeconds = 7;

    windows.ShowMainMenu();
    EXPECT_FALSE(clock.Enabled());
    windows.ShowOptions();
    ClickOption(2);  // Difficulty: a level for the engine's next move
    windows.ShowMainMenu();
    ClickItem(MainMenuItemBox, 1);
    EXPECT_EQ(s.Screen, ScreenMode::Game);
    EXPECT_EQ(s.Window, OpenWindow::NoWindow);
    EXPECT_EQ(board.Position(), position) << "play game goes on with the game";
    EXPECT_EQ(s.Record.WhiteSeconds, 7);
    EXPECT_TRUE(clock.Enabled());
    EXPECT_EQ(s.Notice, "Game continued");
    EXPECT_EQ(board.SearchDepth(), s.Record.EngineDepth) << "the level chosen meanwhile counts from now";

    struct Step {
        TItemBox (*Box)(int);
        int Item;
        OpenWindow Window;
        bool NewGame;
    } steps[] = {
        {GameMenuButtonBox, 2, OpenWindow::NewGameConfirm, false},  // Rematch asks
        {QuitButtonBox, 1, OpenWindow::NoWindow, false},            // Cancel: the game goes on
        {GameMenuButtonBox, 2, OpenWindow::NewGameConfirm, false},
        {QuitButtonBox, 2, OpenWindow::NoWindow, true},             // "New Game"
    };
    for (const Step& step : steps) {
        if (step.Box == GameMenuButtonBox) s.Window = OpenWindow::GameMenu;
        ClickItem(step.Box, step.Item);
        EXPECT_EQ(s.Window, step.Window);
        EXPECT_EQ(board.Position(), step.NewGame ? std::string(InitialPosition) : position);
    }
    EXPECT_FALSE(flow.GameInProgress());
    windows.ShowMainMenu();
    ClickItem(MainMenuItemBox, 1);
    EXPECT_EQ(s.Record.WhiteSeconds, 0) << "with no game in progress, play game starts one";
}
