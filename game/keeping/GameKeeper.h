#pragma once
// What the game keeps between runs, and when: the options (read at the
// start, written when they change and at the end), the game in progress
// (written after every change of the game and at the end, continued by
// "play game" at the next start) and every finished game (added to
// games.pgn when the player leaves it). Files are written on a thread of
// their own, so that the game never waits for the disk; a file that cannot
// be read is set aside and the game goes on with the defaults; a folder
// that cannot be written costs only the saving. One copy of the game at a
// time keeps anything: a second one says so and saves nothing.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "chess/rules/ChessBoard.h"
#include "game/keeping/GamesFile.h"
#include "game/keeping/OptionsText.h"
#include "game/logic/GameFlow.h"
#include "game/logic/Records.h"
#include "platform/InstanceLock.h"
#include "platform/KeptFile.h"
#include "platform/UserFolders.h"

namespace zelkor::game {

// The files' names in their folders.
inline constexpr std::string_view kOptionsFileName = "options.ini";
inline constexpr std::string_view kSavedGameFileName = "game.pgn";
inline constexpr std::string_view kGamesFileName = "games.pgn";
inline constexpr std::string_view kLockFileName = "zelkor-chess.lock";

class TGameKeeper {
public:
    TGameKeeper(TSceneState& state, TGameFlow& flow, TChessBoard& board);
    ~TGameKeeper();
    TGameKeeper(const TGameKeeper&) = delete;
    TGameKeeper& operator=(const TGameKeeper&) = delete;

    // A problem worth a line on stderr (each status bar notice also comes
    // here). Empty: skipped.
    std::function<void(const std::string&)> OnProblem;
    // For tests: a fault at each step of every write (KeptFile.h).
    KeptFileFault Fault;

    // Start-up, before the launcher: takes the lock in the data folder,
    // reads the options into the scene's state and the board, and starts
    // looking through the finished games on the writing thread. Without
    // folders (none named, or not made) nothing is kept.
    void Open(const std::optional<TUserFolders>& folders);
    // The launcher's full-screen tick as kept, and the player's choice.
    bool FullScreen() const { return kept_.FullScreen; }
    void SetFullScreen(bool value) { kept_.FullScreen = value; }
    // The game kept from the last run: continued by "play game" when it
    // was in progress; recorded among the finished games when it had ended.
    void ResumeKeptGame();

    // Each logic tick: writes the options and the game when they changed,
    // records a finished game the player has left, and shows a problem
    // once on the status bar of the game screen.
    void Tick();
    // The end of the run: the last writes, then waits for every write.
    void Finish();
    // Waits until every write asked for so far is done.
    void Flush();

    // Whether this copy keeps anything (false for a second copy, or
    // without folders).
    bool Keeping() const { return keeping_; }
    // The paths, for tests.
    std::filesystem::path OptionsPath() const { return config_ / std::filesystem::path(kOptionsFileName); }
    std::filesystem::path SavedGamePath() const { return data_ / std::filesystem::path(kSavedGameFileName); }
    std::filesystem::path GamesPath() const { return data_ / std::filesystem::path(kGamesFileName); }

private:
    struct TJob {
        enum Kind { Replace, Remove, Append, AppendOnce, Scan } What;
        std::filesystem::path Path;
        // Makes the text to write, on the writing thread (none for Remove and Scan).
        std::function<std::string()> Make = {};
    };
    // A job's text known already.
    static std::function<std::string()> Fixed(std::string text);
    void Queue(TJob job);
    void WriterLoop();
    void Run(const TJob& job);
    // games.pgn at the start: a cut-short tail set aside, the record counted.
    void ScanGames();
    void AppendGame(const std::string& record, bool once);
    // A write failed (on the writing thread).
    void Failed(const std::string& why);

    void SaveOptions();
    void SaveGame();
    // What writes the game on the board, run on the writing thread: the
    // board's moves and the scene's state as they are now.
    std::function<std::string()> GameText(bool saved);
    // Records the game on the board among the finished games (once).
    void RecordGame();
    // The game on the board is about to be replaced: recorded unless it was.
    void LeaveGame();
    void UpdateRecordText();
    // Says a problem on stderr and, when `notice` (short enough for the
    // status bar) is given, the first of a run on the status bar.
    void Problem(const std::string& text, const std::string& notice = {});
    void ApplyOptions();

    TSceneState& s_;
    TGameFlow& flow_;
    TChessBoard& board_;
    TKeptOptions kept_;
    TKeptOptions savedOptions_;
    std::filesystem::path config_, data_;
    TInstanceLock lock_;
    bool keeping_ = false;
    bool finished_ = false;
    // The options file could not be moved aside: it is left as it is.
    bool optionsBlocked_ = false;
    bool gameBlocked_ = false;
    uint32_t savedVersion_ = 0;
    bool savedGameOnDisk_ = false;
    // The game on the board has been recorded among the finished games.
    bool recorded_ = false;
    std::string gameDate_;
    std::string pendingNotice_;
    bool noticeShown_ = false;

    // The writing thread.
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<TJob> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::string writeProblem_;  // the first failed write, for the main thread
    bool writeFailed_ = false;
    TGamesTally tally_;
    bool tallyReady_ = false;
};

} // namespace zelkor::game
