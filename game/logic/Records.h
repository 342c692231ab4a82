#pragma once
// The scene's state: one record for the life of the program, read and
// written by the frame loop, the drawing, the input handlers and the
// windows. Values are those the program starts with.
//
// The file is named for what it holds, the shell's records (TSceneState
// with TGameRecord, TGameOptions, TMoveAnimation and the enumerations they
// use), not after one of them; tools/measure/sharpbench includes it by this name.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/core/Piece.h"
#include "chess/core/Side.h"
#include "chess/openings/OpeningTable.h"
#include "chess/notation/Pgn.h"
#include "chess/play/Levels.h"
#include "chess/review/GameReview.h"
#include "game/geometry/BoardGeometry.h"
#include "platform/ThreadPriority.h"

namespace zelkor::game {

enum class ScreenMode : uint8_t { Menu = 0, Game = 1, Help = 3, Startup = 4 };
enum class GameState : uint8_t { YourMove = 0, ComputerThinking = 1, GameOver = 3, ChoosePromotion = 4 };
enum class OpenWindow : int {
    NoWindow = 0, MainMenu = 1, QuitConfirm = 2, OptionsList = 3, HelpBar = 4, GameMenu = 5,
    NewGameConfirm = 6  // "Start a new game? This game will be lost."
};

// The two music themes.
enum class Theme { Title, Main };

// The kinds of piece. The scene's piece code is a kind, positive for White
// and negative for Black, 0 for an empty square.
enum class PieceKind : int8_t { Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };
using PieceCode = int8_t;

// The code of a kind for a side (1 White, -1 Black).
constexpr PieceCode CodeOf(PieceKind kind, int side) { return PieceCode(side * int(kind)); }
// Whether a code is of a kind, of either side.
constexpr bool IsKind(PieceCode code, PieceKind kind) { return code == int(kind) || code == -int(kind); }
// The code of a board letter ("PNBRQK" White, "pnbrqk" Black); 0 for a
// blank or any other character.
constexpr PieceCode PieceCodeOfLetter(char letter) {
    const int kind = PieceIndexOfLetter(letter);
    const std::optional<Side> side = SideOfLetter(letter);
    if (kind < 0 || !side) return 0;
    return PieceCode(SideSign(*side) * (kind + 1));
}

// Rank 8 to rank 1, files a to h.
inline constexpr std::array<PieceCode, 64> StartingSquares = [] {
    constexpr std::string_view kPosition = "rnbqkbnr"
                                           "pppppppp"
                                           "                                "
                                           "PPPPPPPP"
                                           "RNBQKBNR";
    std::array<PieceCode, 64> squares{};
    for (size_t i = 0; i < squares.size(); ++i) squares[i] = PieceCodeOfLetter(kPosition[i]);
    return squares;
}();

struct TGameRecord {
    std::array<PieceCode, 64> Squares{};  // index = square - 1
    int8_t SideToMove = 0;                // 1 White, -1 Black
    int WhiteSeconds = 0;
    int BlackSeconds = 0;
    std::array<int, 2> LocationOffsetX{};  // for Location 1 and 2
    std::array<int, 2> LocationOffsetY{};
    char PromotionLetter = '\0';
    int EngineDepth = 0;

    // The side to move; before the first move is set it reads as Black.
    Side Mover() const { return SideOfSign(SideToMove); }
    void SetMover(Side side) { SideToMove = int8_t(SideSign(side)); }

    PieceCode At(int square) const { return square >= 1 && square <= 64 ? Squares[size_t(square - 1)] : 0; }
    void Put(int square, PieceCode code) {
        if (square >= 1 && square <= 64) Squares[size_t(square - 1)] = code;
    }
};

// The 3D board's shift for a location (1 castle, 2 town) as the record
// keeps it; any other location is the castle's.
TScreenPoint BoardOffset(const TGameRecord& record, int location);

// The player's settings, twelve integers in this order.
// The classic board in the options: hidden, or shown in wood or marble.
enum class ClassicStyle : int { Hidden = 1, Wood = 2, Marble = 3 };
// An option that is on or off.
enum class OnOff : int { On = 1, Off = 2 };
constexpr OnOff Toggled(OnOff value) { return value == OnOff::On ? OnOff::Off : OnOff::On; }

struct TGameOptions {
    int ArmyChoice = 0;        // 1 White ("Blondes"), 2 Black ("Brunettes")
    int Difficulty = 0;        // 1 fixed depth, 2 easy, 3 medium, 4 hard, 5 beginner, 6 novice, 7 master
    int DepthChoice = 0;       // 0 adaptive, 1..10 a fixed depth
    int Reserved1 = 0;
    int Location = 0;          // 1 castle, 2 town
    ClassicStyle ClassicBoard{};
    OnOff MusicOn{};
    OnOff SoundOn{};
    int BottomSide = 0;        // classic board: 1 Black below, 2 White below
    ClassicStyle LastClassicStyle{};  // what side button 4 brings back: Wood or Marble
    int Reserved2 = 0;
    int EnginePriority = 0;    // 1 lowest .. 5 highest

    // Beyond the twelve: the lines after "Return" in the options list.
    int ThinkingLimit = 0;  // the most seconds the engine thinks about a move; 0 no limit
    OnOff FullRules = OnOff::Off;
    OnOff ShowLastMove = OnOff::On;  // the last move's squares marked on both boards
    OnOff ShowCheck = OnOff::On;     // a king in check marked on both boards
    OnOff ShowLegalMoves = OnOff::On;  // where the selected piece may move, marked on both boards
    // The game in progress and the finished games are kept between runs
    // (the options always are).
    OnOff KeepGames = OnOff::On;
    // Master checks each of the player's moves before the computer replies
    // and announces a blunder, which the player may then take back.
    OnOff Coach = OnOff::Off;

    bool operator==(const TGameOptions&) const = default;
};

// The level of play a difficulty stands for; none for a fixed depth.
std::optional<Level> DifficultyLevel(int difficulty);
// The engine's depth the options stand for: the level's, or the fixed depth.
int EngineDepthOf(const TGameOptions& options);
// The thinking thread's priority for the options' "Engine Priority" (1..5).
TThreadPriority ThinkingPriorityOf(int enginePriority);
// The limits the options list offers, in seconds, "None" first.
inline constexpr std::array<int, 5> kThinkingLimits = {0, 1, 2, 5, 10};

struct TMoveAnimation {
    static constexpr int Speed = 5;  // pixels per tick along the longer axis
    bool Animating = false;
    int FromX = 0, FromY = 0, ToX = 0, ToY = 0;
    double PosX = 0, PosY = 0;
    double StepX = 0, StepY = 0;
    int DrawX = 0, DrawY = 0;
};

// The review of the game: none open, worked out on worker threads (the
// game's screen waits under it), or shown.
enum class ReviewPhase : uint8_t { Closed, Running, Shown };

struct TReviewRecord {
    ReviewPhase Phase = ReviewPhase::Closed;
    // While it runs: the game's moves judged so far, of Total.
    int Done = 0, Total = 0;
    // What a review is worked out with (the tests give it fewer nodes).
    review::TReviewSettings Settings = {};
    // The last review made and the game it is of (its start and moves),
    // kept after the screen closes: copying the game gives it while the
    // game on the board is still that game.
    std::shared_ptr<const review::TGameReview> Review = nullptr;
    TPgnGame Game = {};
    // The game's positions, the start first, one more than the moves.
    std::vector<FenPosition> Positions = {};
    // The position shown: 0 the start, i the one after move i.
    int Ply = 0;
    // The move list's first row shown.
    int FirstRow = 0;
    // The window the screen covers, open again when it closes.
    OpenWindow WindowBefore = OpenWindow::NoWindow;
};

struct TSceneState {
    ScreenMode Screen = ScreenMode::Menu;
    OpenWindow Window = OpenWindow::MainMenu;
    GameState State = GameState::YourMove;
    TGameRecord Record;
    TGameOptions Options;
    std::string GameOverText;
    // A move has been played (or a game pasted) since the last new game:
    // while the game has not ended, a new game asks first (TGameFlow::GameInProgress).
    bool GameBegun = false;
    // Counts every change of the game worth keeping: a move played on the
    // board, a take-back, a new, pasted or resumed game, its end.
    uint32_t GameVersion = 0;
    // The player's record against the level of the game that ended, for
    // the end-of-game window ("Against Medium: 3 won, 1 drawn, 5 lost");
    // empty when not known.
    std::string RecordText;
    // Who won the game that ended: 1 White, -1 Black, 0 nobody (a draw).
    int Winner = 0;
    // A short line the status bar shows instead of the state's text for
    // NoticeTicks logic ticks (copying and pasting a game say there how it went).
    std::string Notice;
    int NoticeTicks = 0;
    // The coach's word on the player's move that it found a blunder, shown
    // on the status bar before anything else while the computer waits to
    // reply; empty otherwise.
    std::string CoachText;
    // The openings' names, once read (read on a thread of their own at
    // start-up; none until then, or when they could not be read). Never
    // changed once set: copies of the state share it across threads.
    std::shared_ptr<const TOpeningTable> Openings;
    // The name of the opening the game on the board has reached
    // (TGameFlow::NameOpening); none before the first named position.
    TOpeningName Opening;

    // Animations.
    int Pulse = 0, PulseStep = 0;
    double PreviewZoom = 6.0;
    double PieceScale = 0.59;
    int ClassicScale = 27;
    double TitleAngle = 6.283185307179586;
    double TitleStep = -0.01;
    std::array<int, 12> RingX{}, RingY{};
    TMoveAnimation Move;

    // Input.
    int MouseX = -100, MouseY = -100;
    int HoverItem = 0, HoverButton = 0, HoverPromotion = 0, HoverSquare = 0;

    // Move bookkeeping.
    int SelectedSquare = 0;
    int TargetSquare = 0;
    int MoveFromSquare = 0;
    // The squares the board's last move left and reached, and the square of
    // a king in check; 0 for none.
    int LastMoveFrom = 0, LastMoveTo = 0;
    int CheckSquare = 0;
    PieceCode MovingPiece = 0;
    PieceCode SelectedPiece = 0;
    // Where the selected piece may legally move, and which of those moves
    // capture: bit (square - 1). Valid while SelectedSquare is.
    uint64_t LegalTargets = 0;
    uint64_t LegalCaptures = 0;
    // The hint: asked for and not yet found, then its squares (0 for none)
    // and its line on the status bar ("Hint: Nf3"), until the next move.
    bool HintAsked = false;
    int HintFrom = 0, HintTo = 0;
    std::string HintText;
    // The clocks when each of the player's turns began, by the number of
    // moves then played on the board, oldest first: taking moves back sets
    // the clocks back to them.
    struct TTurnClocks {
        int Ply = 0;
        int WhiteSeconds = 0;
        int BlackSeconds = 0;
    };
    std::vector<TTurnClocks> TurnClocks;
    TReviewRecord Review;
};

// The option defaults; also sets the engine depth of "Easy" (3).
void SetDefaultOptions(TSceneState& state);

// 1 when the player takes White ("Blondes"), else -1.
int PlayerSide(const TGameOptions& options);

// The index of a piece in every piece image: White 0..5, Black 6..11.
int PiecePattern(PieceCode code);

struct TPieceAnchor {
    int X, Y;
};
// The point of a standing piece's picture (at scale 1) that sits on the
// square's centre; (0, 0) for no piece.
TPieceAnchor PieceAnchor(PieceCode code);
// "White Pawn" .. "Black King"; empty for no piece.
std::string_view PieceName(PieceCode code);

// What the boards show: the game on the board, or while a review is shown
// the position stepped to, with the move that led there as the last move,
// and at a marked move the better move in the hint's place.
struct TBoardShown {
    std::array<PieceCode, 64> Squares{};
    int LastMoveFrom = 0, LastMoveTo = 0;
    int CheckSquare = 0;
    int HintFrom = 0, HintTo = 0;
    bool Reviewed = false;  // a reviewed position, not the game's own
};
TBoardShown ShownBoard(const TSceneState& state);
// "Reviewing the game: 24 of 80 moves".
std::string ReviewProgressText(const TSceneState& state);

// The status line of a game state ("Your move?", ...); the game-over text
// for GameOver; the hint while one is worked out or shown; the review's
// progress or its keys while it is open; a notice while one is shown; the
// coach's word on a blunder, before all of them, while it waits.
std::string StatusText(const TSceneState& state);
// What the status bar shows in its second field, right of the status line:
// the opening the game has reached ("C00 French Defense", in the font's
// letters), while the status line is one of the two plain turn lines
// ("Your move?", "Please wait. Thinking..."); empty otherwise, and while
// the coach's word on a blunder is shown.
std::string OpeningStatusText(const TSceneState& state);

// `text` as it fits in `width` as `measure` measures it: whole, or cut
// after as many characters as leave room for "..." (with no space or comma
// before it).
std::string FitToWidth(std::string_view text, double width, const std::function<double(std::string_view)>& measure);

// The text with each letter the status bar's font lacks (it has the
// printable ASCII characters) written as the plain letter it is made from
// ("Kádas" as "Kadas"), any other character as '?'; `text` is UTF-8.
std::string InFontLetters(std::string_view text);

// Who won the game that ended and why, for the end-of-game window ("You win
// by checkmate", "Drawn by stalemate", ...); empty while no game has ended.
std::string ResultText(const TSceneState& state);

// "hh : mm : ss", each at least two digits; hours are not limited.
std::string FormatClock(int seconds);

} // namespace zelkor::game
