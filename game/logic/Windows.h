#pragma once
// The scene's windows and screens, without their drawing: the screen
// changes between title, help and game, and for each window (main menu,
// quit confirmation, options list, help bar, end-of-game window) its
// hover test and its click handler. The player's options change here.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "chess/rules/ChessBoard.h"
#include "game/logic/GameFlow.h"
#include "game/logic/SoundCue.h"
#include "game/logic/Records.h"
#include "platform/WindowTimer.h"

namespace zelkor::game {

// One button or item: a box whose bounds are all exclusive.
struct TItemBox {
    int Left, Top, Right, Bottom;
    bool Contains(int x, int y) const { return Left < x && x < Right && Top < y && y < Bottom; }
};

// The texts of the windows, in item order.
inline constexpr std::array<std::string_view, 4> kMainMenuItems = {"play game", "help", "options", "quit"};
inline constexpr std::array<std::string_view, 2> kQuitItems = {" Cancel", " Quit"};
inline constexpr std::string_view kQuitTitle = "Are you sure you want to quit?";
// The options' lines, numbered from 1 in this order. After "Return", the
// lines beyond the first design.
inline constexpr std::array<std::string_view, 16> kOptionLabels = {
    "Your Army",       "Difficulty", "Depth",      "Location",  "Classic Board", "Music",
    "Sound Effects",   "Engine Priority", "Return", "Time Limit", "Full Rules", "Last Move", "Check",
    "Legal Moves",     "Keep Games", "Coach"};
// The line and row of "Return", which has no value. Rows 1 to it show
// lines 1 to it.
inline constexpr int kOptionReturnItem = 9;
// Below the rule after "Return", the lines after it are shown a page at a
// time: rows 10 to 13 show the page's lines (a row past the last line is
// empty) and row 14, "More Options", turns to the next page, the last to
// the first.
inline constexpr int kOptionFirstPagedRow = kOptionReturnItem + 1;
inline constexpr int kOptionLinesPerPage = 4;
inline constexpr int kOptionPageItem = kOptionFirstPagedRow + kOptionLinesPerPage;
inline constexpr std::string_view kOptionPageLabel = "More Options";
inline constexpr int kOptionPageCount =
    (int(kOptionLabels.size()) - kOptionReturnItem + kOptionLinesPerPage - 1) / kOptionLinesPerPage;
inline constexpr std::array<std::string_view, 3> kHelpBarItems = {" Menu", " Options", " Quit"};
inline constexpr std::array<std::string_view, 4> kGameMenuItems = {" Cancel", " Rematch", " Menu", " Review"};
// The end-of-game window's four buttons, centred in its frame: their width and pitch.
inline constexpr int kGameMenuButtonWidth = 94, kGameMenuButtonPitch = 96;
inline constexpr int kGameMenuButtonsLeft = 512 - (3 * kGameMenuButtonPitch + kGameMenuButtonWidth) / 2;
inline constexpr std::string_view kGameMenuTitle = "Please select to continue";
inline constexpr std::array<std::string_view, 2> kNewGameItems = {" Cancel", " New Game"};
inline constexpr std::string_view kNewGameTitle = "Start a new game? This game will be lost.";

// Item i (1-based) of each window.
TItemBox MainMenuItemBox(int i);
TItemBox QuitButtonBox(int i);  // also the new-game confirmation's buttons
TItemBox OptionItemBox(int i);
TItemBox HelpBarButtonBox(int i);
TItemBox GameMenuButtonBox(int i);

// The value shown beside options line k + 1 (k in 0..15, kOptionLabels'
// order); nothing for "Return".
std::string_view OptionValueText(const TGameOptions& options, int k);
// The line shown on options row `row` (1..kOptionPageItem) at page `page`
// (1..kOptionPageCount); 0 for an empty row, for "More Options" and for any
// other row or page.
int OptionLineAt(int row, int page);
// The value beside "More Options": the page and the page count, "1 / 2".
std::string OptionPageText(int page);

class TSceneWindows {
public:
    TSceneWindows(TSceneState& state, TGameFlow& flow, TChessBoard& board, TWindowTimer& clock);
    TSceneWindows(const TSceneWindows&) = delete;
    TSceneWindows& operator=(const TSceneWindows&) = delete;

    // Outward calls; an empty one is skipped.
    std::function<void(SoundCue)> OnPlaySound;
    std::function<void(Theme)> OnPlayMusic;   // a theme cue
    std::function<void()> OnStopMusic;        // stop the music if it plays, and wait
    std::function<void()> OnTerminate;        // end the program
    std::function<void()> OnReview;           // open the review of the game

    // Screen changes.
    void ShowMainMenu();
    // "play game": the game in progress goes on, else a new game starts.
    void StartGame();
    // A new game ("0", "Rematch"): at once when no game is in progress
    // (true), else the new-game confirmation opens and the player's answer
    // decides (false).
    bool RequestNewGame();
    void ShowHelp();
    void ShowOptions();
    void ShowQuitConfirm();

    // The open window's hover test: sets HoverItem (0: none under the
    // pointer; in the options list the row, an empty row none); nothing
    // when no window is open.
    void HoverTest(int x, int y);
    // The open window's click handler, acting on HoverItem.
    void Click();

    // One click on options line `item` (1..16, kOptionLabels' order), as
    // the options list does it, whatever page shows the line.
    void OptionClick(int item);
    // The options list's page (1..kOptionPageCount); ShowOptions shows page 1.
    int OptionsPage() const { return optionsPage_; }
    // What "More Options" does: the next page, after the last the first.
    void NextOptionsPage();

private:
    void PlaySound(SoundCue cue);
    void PlayMusic(Theme theme);

    TSceneState& s_;
    TGameFlow& flow_;
    TChessBoard& board_;
    TWindowTimer& clock_;
    int optionsPage_ = 1;
};

} // namespace zelkor::game
