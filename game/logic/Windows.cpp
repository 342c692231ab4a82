/*
 * Places the buttons of the menus and windows, names option values for the options list, and turns
 * hover and clicks into screen and option changes. HoverTest must run at the pointer's position
 * before Click, because Click acts on the HoverItem it left; items count from 1, and 0 means none.
 * Screen changes set Screen, Window and HoverItem together. They work through the game flow, the
 * board, the game clock and the optional handlers for sound, music, review and quitting. The
 * options list is paged: OptionLineAt turns a row and optionsPage_ into an option line, which
 * OptionClick changes.
 */
#include "game/logic/Windows.h"

#include <algorithm>

namespace zelkor::game {

// Item i (from 1) sits 40 pixels below item i - 1, and each box is 24 pixels tall: item 1 spans y
// 155..179, item 3 y 235..259.
TItemBox MainMenuItemBox(int i) { return {86, 155 + 40 * (i - 1), 211, 179 + 40 * (i - 1)}; }
// Buttons side by side, 100 pixels apart and 98 wide; the new-game confirmation uses them too.
TItemBox QuitButtonBox(int i) { return {413 + 100 * (i - 1), 397, 511 + 100 * (i - 1), 427}; }
// The same rows as the main menu, wider so they hold an option's name and its value.
TItemBox OptionItemBox(int i) { return {86, 155 + 40 * (i - 1), 378, 179 + 40 * (i - 1)}; }
TItemBox HelpBarButtonBox(int i) { return {711 + 100 * (i - 1), 723, 809 + 100 * (i - 1), 753}; }
TItemBox GameMenuButtonBox(int i) {
    const int left = kGameMenuButtonsLeft + kGameMenuButtonPitch * (i - 1);
    return {left, 397, left + kGameMenuButtonWidth, 427};
}

std::string_view OptionValueText(const TGameOptions& o, int k) {
    static constexpr std::string_view kArmy[] = {"Blondes", "Brunettes"};
    static constexpr std::string_view kDifficulty[] = {"Fixed Depth", "Easy", "Medium", "Hard", "Beginner", "Novice",
                                                         "Master"};
    static constexpr std::string_view kLimit[] = {"None", "1 s", "2 s", "5 s", "10 s"};
    static constexpr std::string_view kDepth[] = {"Adaptive", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    static constexpr std::string_view kLocation[] = {"Castle", "Town"};
    static constexpr std::string_view kClassic[] = {"None", "Wood", "Marble"};
    static constexpr std::string_view kYesNo[] = {"Yes", "No"};
    static constexpr std::string_view kShown[] = {"Shown", "Hidden"};
    static constexpr std::string_view kOnOff[] = {"On", "Off"};
    static constexpr std::string_view kPriority[] = {"Lowest", "Lower", "Normal", "Higher", "Highest"};
    // Codes outside their tables (none arise from the options list) show nothing.
    auto pick = [](const auto& table, int index) -> std::string_view {
        return index >= 0 && size_t(index) < std::size(table) ? table[size_t(index)] : std::string_view{};
    };
    switch (k) {
    case 0: return pick(kArmy, o.ArmyChoice - 1);
    case 1: return pick(kDifficulty, o.Difficulty - 1);
    case 2: return pick(kDepth, o.DepthChoice);
    case 3: return pick(kLocation, o.Location - 1);
    case 4: return pick(kClassic, int(o.ClassicBoard) - 1);
    case 5: return pick(kYesNo, int(o.MusicOn) - 1);
    case 6: return pick(kYesNo, int(o.SoundOn) - 1);
    case 7: return pick(kPriority, o.EnginePriority - 1);
    case 9: {
        // A limit not found gives index 5, past kLimit, and so no text; 5 seconds gives index 3,
        // "5 s".
        const auto at = std::find(kThinkingLimits.begin(), kThinkingLimits.end(), o.ThinkingLimit);
        return pick(kLimit, int(at - kThinkingLimits.begin()));
    }
    case 10: return pick(kYesNo, int(o.FullRules) - 1);
    case 11: return pick(kShown, int(o.ShowLastMove) - 1);
    case 12: return pick(kShown, int(o.ShowCheck) - 1);
    case 13: return pick(kShown, int(o.ShowLegalMoves) - 1);
    case 14: return pick(kYesNo, int(o.KeepGames) - 1);
    case 15: return pick(kOnOff, int(o.Coach) - 1);
    default: return {};
    }
}

// Rows before kOptionFirstPagedRow show the same lines on every page. Paged rows show
// kOptionLinesPerPage lines a page, so on page 2 the first paged row is line kOptionFirstPagedRow
// + kOptionLinesPerPage. Every other case gives 0: rows past the last label, the page item's row
// and those after it, and pages out of range.
int OptionLineAt(int row, int page) {
    if (row >= 1 && row < kOptionFirstPagedRow) return row;
    if (row < kOptionFirstPagedRow || row >= kOptionPageItem || page < 1 || page > kOptionPageCount) return 0;
    const int line = kOptionFirstPagedRow + kOptionLinesPerPage * (page - 1) + (row - kOptionFirstPagedRow);
    return line <= int(kOptionLabels.size()) ? line : 0;
}

std::string OptionPageText(int page) { return std::to_string(page) + " / " + std::to_string(kOptionPageCount); }

TSceneWindows::TSceneWindows(TSceneState& state, TGameFlow& flow, TChessBoard& board, TWindowTimer& clock)
    : s_(state), flow_(flow), board_(board), clock_(clock) {}

// With no handler set, the cue is dropped.
void TSceneWindows::PlaySound(SoundCue cue) {
    if (OnPlaySound) OnPlaySound(cue);
}

void TSceneWindows::PlayMusic(Theme theme) {
    if (OnPlayMusic) OnPlayMusic(theme);
}

// ---- Screen changes ----

void TSceneWindows::ShowMainMenu() {
    // Every way back to the menu stops the clock and pauses the coach. The title theme starts only
    // when arriving from another screen, so leaving the options or the quit confirmation, which
    // keep the menu screen, does not restart it.
    clock_.SetEnabled(false);
    flow_.PauseCoach();
    if (s_.Screen != ScreenMode::Menu) PlayMusic(Theme::Title);
    s_.Screen = ScreenMode::Menu;
    s_.Window = OpenWindow::MainMenu;
    s_.HoverItem = 0;
}

void TSceneWindows::StartGame() {
    // A game that has begun and not ended goes on as it stands; otherwise a fresh one is set up
    // before the screen switches.
    if (flow_.GameInProgress())
        flow_.ContinueGame();
    else
        flow_.ResetGame();
    s_.Screen = ScreenMode::Game;
    s_.Window = OpenWindow::NoWindow;
    s_.HoverItem = 0;
    PlayMusic(Theme::Main);
}

bool TSceneWindows::RequestNewGame() {
    // Returns false with the confirmation in place of the caller's window, which the caller then
    // must not close; after a reset it returns true.
    if (flow_.GameInProgress()) {
        s_.Window = OpenWindow::NewGameConfirm;
        s_.HoverItem = 0;
        return false;
    }
    flow_.ResetGame();
    return true;
}

void TSceneWindows::ShowHelp() {
    s_.Screen = ScreenMode::Help;
    s_.Window = OpenWindow::HelpBar;
    s_.HoverItem = 0;
    PlayMusic(Theme::Main);
}

void TSceneWindows::ShowOptions() {
    s_.Screen = ScreenMode::Menu;
    s_.Window = OpenWindow::OptionsList;
    s_.HoverItem = 0;
    // The options always open at their first page.
    optionsPage_ = 1;
}

// Wraps from the last page back to the first.
void TSceneWindows::NextOptionsPage() { optionsPage_ = optionsPage_ >= kOptionPageCount ? 1 : optionsPage_ + 1; }

void TSceneWindows::ShowQuitConfirm() {
    s_.Screen = ScreenMode::Menu;
    s_.Window = OpenWindow::QuitConfirm;
    s_.HoverItem = 0;
}

// ---- Hover tests ----

void TSceneWindows::HoverTest(int x, int y) {
    // Resets first, so a pointer off every box clears the hover; where boxes overlap, the highest
    // number wins.
    auto test = [&](int count, TItemBox (*box)(int)) {
        s_.HoverItem = 0;
        for (int i = 1; i <= count; ++i)
            if (box(i).Contains(x, y)) s_.HoverItem = i;
    };
    switch (s_.Window) {
    case OpenWindow::MainMenu: test(int(kMainMenuItems.size()), MainMenuItemBox); break;
    case OpenWindow::QuitConfirm: test(int(kQuitItems.size()), QuitButtonBox); break;
    case OpenWindow::OptionsList:
        // The rows of lines and "More Options"; an empty row is none.
        s_.HoverItem = 0;
        // The page item can always be hovered; a paged row with no line on this page cannot, so
        // clicking it does nothing.
        for (int row = 1; row <= kOptionPageItem; ++row)
            if (OptionItemBox(row).Contains(x, y) && (row == kOptionPageItem || OptionLineAt(row, optionsPage_) != 0))
                s_.HoverItem = row;
        break;
    case OpenWindow::HelpBar: test(int(kHelpBarItems.size()), HelpBarButtonBox); break;
    case OpenWindow::GameMenu: test(int(kGameMenuItems.size()), GameMenuButtonBox); break;
    case OpenWindow::NewGameConfirm: test(int(kNewGameItems.size()), QuitButtonBox); break;
    // With no window open, HoverItem is left as it was.
    case OpenWindow::NoWindow: break;
    }
}

// ---- Click handlers ----

void TSceneWindows::Click() {
    // Acts on the item HoverTest last found, not on the click's position.
    const int item = s_.HoverItem;
    switch (s_.Window) {
    case OpenWindow::MainMenu:
        if (item == 1) StartGame();
        else if (item == 2) ShowHelp();
        else if (item == 3) ShowOptions();
        else if (item == 4) ShowQuitConfirm();
        break;
    case OpenWindow::QuitConfirm:
        // Item 1 goes back to the menu; item 2 ends the program only when a handler is set.
        if (item == 1) ShowMainMenu();
        else if (item == 2 && OnTerminate) OnTerminate();
        break;
    case OpenWindow::OptionsList:
        if (item == kOptionPageItem) {
            PlaySound(SoundCue::Click);
            NextOptionsPage();
        } else if (const int line = OptionLineAt(item, optionsPage_); line != 0) {
            PlaySound(SoundCue::Click);
            OptionClick(line);
        }
        break;
    case OpenWindow::HelpBar:
        if (item == 1) ShowMainMenu();
        else if (item == 2) ShowOptions();
        else if (item == 3) ShowQuitConfirm();
        break;
    case OpenWindow::GameMenu:
        // Items 1 to 4 click even when no review handler is set.
        if (item >= 1 && item <= 4) PlaySound(SoundCue::Click);
        if (item == 1) {
            s_.Window = OpenWindow::NoWindow;
            s_.HoverItem = 0;
        } else if (item == 2) {
            // The window closes only when the game was reset; otherwise the confirmation has
            // already taken its place.
            if (RequestNewGame()) {
                s_.Window = OpenWindow::NoWindow;
                s_.HoverItem = 0;
            }
        } else if (item == 3) {
            ShowMainMenu();
        } else if (item == 4 && OnReview) {
            OnReview();
        }
        break;
    case OpenWindow::NewGameConfirm:
        if (item >= 1 && item <= 2) PlaySound(SoundCue::Click);
        // Item 2 confirms and resets, item 1 keeps the game, and both close the window.
        if (item == 2) flow_.ResetGame();
        if (item == 1 || item == 2) {
            s_.Window = OpenWindow::NoWindow;
            s_.HoverItem = 0;
        }
        break;
    case OpenWindow::NoWindow: break;
    }
}

void TSceneWindows::OptionClick(int item) {
    TGameOptions& o = s_.Options;
    switch (item) {
    // item is the option line from 1, the same numbering as OptionValueText's k + 1.
    case 1: o.ArmyChoice = o.ArmyChoice == 1 ? 2 : 1; break;
    case 2: {
        // Fixed Depth, Beginner, Novice, Easy, Medium, Hard, Master, and round again.
        static constexpr int kNext[] = {5, 3, 4, 7, 6, 2, 1};
        // The table is indexed by the difficulty less one: Fixed Depth (1) goes to 5, then 6, 2,
        // 3, 4, 7 and back to 1. Any other value starts again at 1.
        o.Difficulty = o.Difficulty >= 1 && o.Difficulty <= 7 ? kNext[o.Difficulty - 1] : 1;
        // Fixed Depth starts at depth 1 and every level at 0, adaptive; the record's engine depth
        // follows at once.
        o.DepthChoice = o.Difficulty == 1 ? 1 : 0;
        s_.Record.EngineDepth = EngineDepthOf(o);
        break;
    }
    case 3:
        // Depth changes only under Fixed Depth and cycles 1..10, never back to 0 here.
        if (o.Difficulty == 1) {
            ++o.DepthChoice;
            if (o.DepthChoice > 10) o.DepthChoice = 1;
            s_.Record.EngineDepth = EngineDepthOf(o);
        }
        break;
    case 4: o.Location = o.Location == 1 ? 2 : 1; break;
    case 5: {
        const int next = int(o.ClassicBoard) + 1;
        // Cycles Hidden, Wood, Marble, Hidden; only a shown style is remembered in
        // LastClassicStyle.
        o.ClassicBoard = next > int(ClassicStyle::Marble) ? ClassicStyle::Hidden : ClassicStyle(next);
        if (o.ClassicBoard == ClassicStyle::Wood || o.ClassicBoard == ClassicStyle::Marble)
            o.LastClassicStyle = o.ClassicBoard;
        break;
    }
    case 6:
        o.MusicOn = Toggled(o.MusicOn);
        // Turning the music off stops it at once; turning it on starts nothing here.
        if (o.MusicOn == OnOff::Off && OnStopMusic) OnStopMusic();
        break;
    case 7: o.SoundOn = Toggled(o.SoundOn); break;
    case 8: {
        ++o.EnginePriority;
        if (o.EnginePriority > 5) o.EnginePriority = 1;
        // Cycles 1..5 and goes to the board's thinking thread at once.
        board_.SetThinkingPriority(ThinkingPriorityOf(o.EnginePriority));
        break;
    }
    case 9: ShowMainMenu(); break;
    case 10: {
        const auto at = std::find(kThinkingLimits.begin(), kThinkingLimits.end(), o.ThinkingLimit);
        // Steps to the next limit in kThinkingLimits: 10 s, or any value not listed, goes back to
        // 0, None. The board takes the limit in milliseconds.
        o.ThinkingLimit = at == kThinkingLimits.end() || at + 1 == kThinkingLimits.end() ? kThinkingLimits.front() : *(at + 1);
        board_.SetThinkingTimeLimit(o.ThinkingLimit * 1000);
        break;
    }
    case 11:
        o.FullRules = Toggled(o.FullRules);
        // Full rules reach the board at once; the lines after this one only flip their option.
        board_.SetFullRules(o.FullRules == OnOff::On);
        break;
    case 12: o.ShowLastMove = Toggled(o.ShowLastMove); break;
    case 13: o.ShowCheck = Toggled(o.ShowCheck); break;
    case 14: o.ShowLegalMoves = Toggled(o.ShowLegalMoves); break;
    case 15: o.KeepGames = Toggled(o.KeepGames); break;
    case 16: o.Coach = Toggled(o.Coach); break;
    default: break;
    }
}

} // namespace zelkor::game
