/*
 * Keeps the options, the game in progress and the finished games on disk between runs. Open makes
 * the folders and takes a lock so that only one running copy writes. It then reads the options
 * and, for the lock holder only, starts a writing thread whose first job is a scan of games.pgn.
 * Tick runs on the main thread; it compares the options and the game version with what was last
 * saved and queues jobs. Each job carries a function that makes its text on the writing thread,
 * while mutex_ guards the queue, the tally and the failure report. Finish, which the destructor
 * calls, queues the last saves, drains and joins the writer and releases the lock.
 */
#include "game/keeping/GameKeeper.h"

#include <algorithm>
#include <array>

#include "game/keeping/KeptText.h"
#include "game/keeping/SavedGame.h"
#include "chess/review/ReviewedPgn.h"
#include "game/logic/GameText.h"
#include "game/logic/ReviewFlow.h"
#include "platform/RegularFile.h"
#include "platform/ThreadName.h"

namespace zelkor::game {

namespace {

// games.pgn is read whole once a run, on the writing thread; a larger file
// is left as it is (its record is not counted).
constexpr uint64_t kMaxGamesBytes = uint64_t{1} << 30;

std::string Utf8(const std::filesystem::path& path) { return PathText(path); }

} // namespace

TGameKeeper::TGameKeeper(TSceneState& state, TGameFlow& flow, TChessBoard& board)
    : s_(state), flow_(flow), board_(board), kept_(DefaultKeptOptions()) {
    // Leaving a game records it. The destructor clears this hook because the closure holds this.
    flow_.OnLeavingGame = [this] { LeaveGame(); };
}

TGameKeeper::~TGameKeeper() {
    Finish();
    flow_.OnLeavingGame = nullptr;
}

void TGameKeeper::Problem(const std::string& text, const std::string& notice) {
    if (OnProblem) OnProblem(text);
    // Every problem goes to OnProblem, but the status bar gets one notice per run. Only the first
    // is kept, and only while none is pending and none has been shown.
    if (!notice.empty() && pendingNotice_.empty() && !noticeShown_) pendingNotice_ = notice;
}

void TGameKeeper::Open(const std::optional<TUserFolders>& folders) {
    // Reset first, so every early return leaves the defaults. Those returns leave keeping_ false
    // and start no writer, so Queue then drops every job.
    kept_ = DefaultKeptOptions();
    if (!folders) {
        Problem("Nothing is kept between runs: no home folder", "Nothing is kept between runs: no home folder");
        return;
    }
    config_ = folders->Config;
    data_ = folders->Data;
    std::string why;
    if (!MakeUserFolder(config_, why) || !MakeUserFolder(data_, why)) {
        Problem("Nothing is kept between runs: " + why, "Nothing is kept between runs: no user folder");
        return;
    }
    bool held = false;
    // `held` tells another copy holding the lock apart from a failure to take it.
    if (!lock_.Acquire(data_ / std::filesystem::path(kLockFileName), held, why)) {
        Problem(held ? "Another Zelkor Chess keeps the game in progress: this one saves nothing"
                     : "Nothing is kept between runs: " + why,
                held ? "Another Zelkor Chess keeps the game in progress" : "Nothing is kept between runs");
    } else {
        keeping_ = true;
        // The copy that holds the lock is the only one that writes: a
        // temporary file left beside a kept one is from a run that was
        // killed while it wrote, the old file still whole beside it.
        for (const std::filesystem::path& folder : {config_, data_}) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
                const std::string name = Utf8(entry.path().filename());
                // Removes only names that begin with a dot and contain ".new-".
                if (name.starts_with(".") && name.find(".new-") != std::string::npos) std::filesystem::remove(entry.path(), ec);
            }
        }
    }

    // The options, even for a second copy (it only reads them).
    std::string text;
    switch (ReadKeptText(OptionsPath(), text, why)) {
    case KeptText::Missing: break;
    case KeptText::Read:
        // Text that was read but does not parse falls through, with `why` set by the parser. The
        // defaults are restored because a partial parse may have changed kept_.
        if (ReadOptionsText(text, kept_, why)) break;
        [[fallthrough]];
    case KeptText::Unreadable: {
        kept_ = DefaultKeptOptions();
        std::string moved;
        // Only the lock holder moves the file aside; a second copy leaves it where it is.
        const std::filesystem::path aside = keeping_ ? SetAside(OptionsPath(), TodayForFileName(), moved) : std::filesystem::path();
        if (!aside.empty()) {
            Problem("The options file cannot be read (" + why + "): set aside as " + Utf8(aside.filename()),
                    "Options unreadable: set aside as " + Utf8(aside.filename()));
        } else {
            // Never written over: it stays as it is, and so do the options this run.
            optionsBlocked_ = true;
            Problem("The options file " + Utf8(OptionsPath()) + " cannot be read (" + why + ")" +
                        (moved.empty() ? "" : "; " + moved),
                    "Options unreadable: the defaults this time");
        }
        break;
    }
    }
    ApplyOptions();
    // Matching savedOptions_ keeps the first Tick from rewriting options that have not changed.
    savedOptions_ = kept_;
    if (keeping_) {
        writer_ = std::thread([this] { WriterLoop(); });
        // Queued first, so the tally is built before any append reaches the file.
        Queue({TJob::Scan, GamesPath()});
    }
}

void TGameKeeper::ApplyOptions() {
    s_.Options = kept_.Options;
    s_.Record.EngineDepth = EngineDepthOf(s_.Options);
    board_.SetThinkingPriority(ThinkingPriorityOf(s_.Options.EnginePriority));
    board_.SetThinkingTimeLimit(s_.Options.ThinkingLimit * 1000);
    board_.SetFullRules(s_.Options.FullRules == OnOff::On);
}

void TGameKeeper::ResumeKeptGame() {
    if (!keeping_) return;
    std::string text, why;
    const KeptText read = ReadKeptText(SavedGamePath(), text, why);
    if (read == KeptText::Missing) return;
    TSavedGame saved;
    if (read == KeptText::Read && ReadSavedGame(text, saved, why)) {
        savedGameOnDisk_ = true;
        // With KeepGames off, a readable saved game is deleted, not resumed.
        if (s_.Options.KeepGames == OnOff::Off) {
            Queue({TJob::Remove, SavedGamePath()});
            savedGameOnDisk_ = false;
            return;
        }
        if (saved.Ended()) {
            // A game that ended in a run that died: recorded, not continued.
            Queue({TJob::AppendOnce, GamesPath(), Fixed(FinishedGameRecord(saved.Game))});
            Queue({TJob::Remove, SavedGamePath()});
            savedGameOnDisk_ = false;
            return;
        }
        TGameOptions& o = s_.Options;
        // ArmyChoice is 1 for White and 2 for Black.
        o.ArmyChoice = saved.Player == Side::White ? 1 : 2;
        o.Difficulty = saved.Difficulty;
        // A depth choice applies only at difficulty 1, and is at least 1 there; any other
        // difficulty gets 0.
        o.DepthChoice = saved.Difficulty == 1 ? std::max(1, saved.DepthChoice) : 0;
        o.FullRules = saved.FullRules;
        s_.Record.EngineDepth = EngineDepthOf(o);
        gameDate_ = saved.Game.Tag("Date");
        flow_.ResumeGame(saved.Game, saved.TurnClocks, saved.WhiteSeconds, saved.BlackSeconds);
        recorded_ = false;
        // The file on disk already matches the resumed game, so the next save waits for the
        // version to change.
        savedVersion_ = s_.GameVersion;
        return;
    }
    std::string moved;
    const std::filesystem::path aside = SetAside(SavedGamePath(), TodayForFileName(), moved);
    if (aside.empty()) {
        // When the file cannot be set aside, SaveGame never writes over it this run.
        gameBlocked_ = true;
        Problem("The saved game " + Utf8(SavedGamePath()) + " cannot be read (" + why + "); " + moved,
                "Saved game unreadable: not continued");
    } else {
        Problem("The saved game cannot be read (" + why + "): set aside as " + Utf8(aside.filename()),
                "Saved game unreadable: set aside as " + Utf8(aside.filename()));
    }
}

void TGameKeeper::Tick() {
    if (finished_) return;
    // The problem, once, where the player sees the status bar.
    if (!pendingNotice_.empty() && s_.Screen == ScreenMode::Game) {
        flow_.ShowNotice(pendingNotice_);
        pendingNotice_.clear();
        noticeShown_ = true;
    }
    if (!keeping_) return;
    {
        std::lock_guard lock(mutex_);
        if (writeFailed_ && !writeProblem_.empty()) {
            const std::string problem = writeProblem_;
            writeProblem_.clear();
            // The reason alone ("the disk is full") after the file's name.
            const size_t colon = problem.rfind(": ");
            Problem("Not saved: " + problem, "Not saved: " + (colon == std::string::npos ? problem : problem.substr(colon + 2)));
        }
    }
    kept_.Options = s_.Options;
    if (kept_ != savedOptions_) SaveOptions();
    // UpdateRecordText leaves the text empty until the tally is ready, so it is tried again on
    // every tick of the game over.
    if (s_.State != GameState::GameOver) s_.RecordText.clear();
    else if (s_.RecordText.empty()) UpdateRecordText();
    // A game that has ended is recorded once the player leaves it for the menu.
    if (s_.State == GameState::GameOver && s_.Screen != ScreenMode::Game && !recorded_) RecordGame();
    // RecordGame sets savedVersion_, so no save follows a recording in the same tick.
    if (s_.GameVersion != savedVersion_) SaveGame();
}

void TGameKeeper::SaveOptions() {
    savedOptions_ = kept_;
    if (optionsBlocked_) return;
    Queue({TJob::Replace, OptionsPath(), Fixed(WriteOptionsText(kept_))});
}

void TGameKeeper::SaveGame() {
    savedVersion_ = s_.GameVersion;
    if (gameBlocked_) return;
    // A game not worth keeping has its file removed once; savedGameOnDisk_ stops repeated
    // removals.
    const bool worthKeeping = s_.Options.KeepGames == OnOff::On && s_.GameBegun && !recorded_;
    if (!worthKeeping) {
        if (savedGameOnDisk_) Queue({TJob::Remove, SavedGamePath()});
        savedGameOnDisk_ = false;
        return;
    }
    Queue({TJob::Replace, SavedGamePath(), GameText(true)});
    savedGameOnDisk_ = true;
}

void TGameKeeper::RecordGame() {
    // recorded_ is set even when nothing is queued, so a game with no moves is never appended
    // later.
    if (keeping_ && !recorded_ && s_.Options.KeepGames == OnOff::On && s_.GameBegun && !board_.MovesPlayed().empty()) {
        Queue({TJob::Append, GamesPath(), GameText(false)});
        if (savedGameOnDisk_ && !gameBlocked_) Queue({TJob::Remove, SavedGamePath()});
        savedGameOnDisk_ = false;
    }
    recorded_ = true;
    savedVersion_ = s_.GameVersion;
}

std::function<std::string()> TGameKeeper::GameText(bool saved) {
    // The date is fixed at the first save, so the saved game and the record carry the same date.
    if (gameDate_.empty()) gameDate_ = TodayForPgn();
    // Taken now, written on the writing thread: the main thread only copies.
    return [played = board_.MovesPlayed(), current = board_.State(), state = s_, date = gameDate_, saved] {
        if (saved) return WriteSavedGame(played, current, state, date);
        // The finished game carries its review once one is made of it.
        const TPgnGame game = GameOfMoves(played, current, state, date);
        const review::TGameReview* review = ReviewOfGame(state, game);
        return FinishedGameRecord(review ? review::ReviewedGame(game, *review) : game);
    };
}

void TGameKeeper::LeaveGame() {
    // The game is recorded when it has not been already. Clearing recorded_ and the date then
    // makes the next game on the board a new one.
    if (!recorded_) RecordGame();
    // The next game on the board is a new one.
    recorded_ = false;
    gameDate_.clear();
}

void TGameKeeper::UpdateRecordText() {
    const std::string level = LevelOfName(ComputerName(s_));
    if (level.empty() || !keeping_ || s_.Options.KeepGames == OnOff::Off) return;
    TLevelRecord record;
    {
        std::lock_guard lock(mutex_);
        if (!tallyReady_) return;
        record = tally_.Against(level);
    }
    // With the game that has just ended.
    if (!recorded_) {
        const int player = PlayerSide(s_.Options);
        if (s_.Winner == 0) ++record.Drawn;
        else if (s_.Winner == player) ++record.Won;
        else ++record.Lost;
    }
    s_.RecordText = RecordLine(level, record);
}

void TGameKeeper::Finish() {
    // Repeated calls do nothing. The destructor's call is the one that does the work only when
    // nothing called Finish before it.
    if (finished_) return;
    if (keeping_) {
        kept_.Options = s_.Options;
        if (kept_ != savedOptions_) SaveOptions();
        if (s_.State == GameState::GameOver) {
            if (!recorded_) RecordGame();
        } else {
            // The clocks as they stand now.
            ++s_.GameVersion;
            SaveGame();
        }
    }
    finished_ = true;
    {
        std::lock_guard lock(mutex_);
        // The jobs are queued before stop_ is set, and the writer returns only once the queue is
        // empty, so they are all written.
        stop_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    lock_.Release();
}

void TGameKeeper::Flush() {
    std::unique_lock lock(mutex_);
    // Waits until the queue is empty and no job is running. It returns at once when nothing is
    // queued.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

// ---- The writing thread ----

std::function<std::string()> TGameKeeper::Fixed(std::string text) {
    // Keeps a fixed text, for jobs whose content is known at queue time.
    return [text = std::move(text)] { return text; };
}

void TGameKeeper::Queue(TJob job) {
    // With no writer thread, every job is dropped.
    if (!writer_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // A replacement waiting last in line takes the newer text.
        if (job.What == TJob::Replace && !jobs_.empty() && jobs_.back().What == TJob::Replace && jobs_.back().Path == job.Path) {
            jobs_.back().Make = std::move(job.Make);
        } else
            jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void TGameKeeper::WriterLoop() {
    NameCurrentThread("keeper");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        // A wake with an empty queue ends the loop only when stop_ is set.
        if (jobs_.empty()) {
            if (stop_) return;
            continue;
        }
        const TJob job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Unlocked while the job runs, so the main thread can queue more. busy_ lets Flush tell a
        // running job from an empty queue.
        lock.unlock();
        Run(job);
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

void TGameKeeper::Run(const TJob& job) {
    std::string why;
    bool ok = true;
    // Remove and Scan jobs carry no maker and get an empty text.
    const std::string text = job.Make ? job.Make() : std::string();
    switch (job.What) {
    case TJob::Replace: ok = ReplaceKeptFile(job.Path, text, why, Fault); break;
    case TJob::Remove: {
        std::error_code ec;
        std::filesystem::remove(job.Path, ec);
        if (ec) {
            ok = false;
            why = "cannot remove " + Utf8(job.Path) + " (" + ec.message() + ")";
        }
        break;
    }
    case TJob::Append:
    // Appends handle their own failure and tally, so the general report below is skipped.
    case TJob::AppendOnce: AppendGame(text, job.What == TJob::AppendOnce); return;
    case TJob::Scan: ScanGames(); return;
    }
    if (!ok) Failed(why);
}

void TGameKeeper::Failed(const std::string& why) {
    std::lock_guard lock(mutex_);
    // The first failure of a run is said; the saving goes on trying.
    if (writeFailed_) return;
    writeFailed_ = true;
    writeProblem_ = why;
}

void TGameKeeper::AppendGame(const std::string& record, bool once) {
    std::string why;
    if (once) {
        // Recorded already when the run that ended it got that far.
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(GamesPath(), ec);
        // Compares the file's tail with the record: with a 5000-byte file and a 300-byte record,
        // it reads bytes 4700 to 4999. A matching tail means the record is there already.
        if (!ec && size >= record.size()) {
            std::FILE* file = OpenRegularFile(Utf8(GamesPath()), why);
            if (file) {
                std::string tail(record.size(), '\0');
                const bool read = std::fseek(file, long(size - record.size()), SEEK_SET) == 0 &&
                                  std::fread(tail.data(), 1, tail.size(), file) == tail.size();
                std::fclose(file);
                if (read && tail == record) return;
            }
        }
    }
    const bool ok = AppendToKeptFile(GamesPath(), record, why, Fault);
    if (!ok) Failed(why);
    std::lock_guard lock(mutex_);
    // The tally counts only games that were written.
    if (ok) tally_.AddGames(record);
}

void TGameKeeper::ScanGames() {
    std::vector<uint8_t> bytes;
    std::string why;
    TGamesTally tally;
    std::error_code ec;
    // Existence is checked without following links, so only a path that is truly absent is skipped
    // silently.
    if (std::filesystem::symlink_status(GamesPath(), ec).type() != std::filesystem::file_type::not_found) {
        if (ReadRegularFile(Utf8(GamesPath()), bytes, why, kMaxGamesBytes)) {
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            const size_t complete = CompleteGamesLength(text);
            if (complete < text.size()) {
                // A game cut short by a crash: its tail goes aside, the complete games stay.
                const std::filesystem::path aside = SetAsideName(GamesPath(), TodayForFileName());
                std::string problem;
                // The tail is written aside before the file is cut. When that write fails,
                // games.pgn stays whole and the problem is that write's reason.
                if (ReplaceKeptFile(aside, text.substr(complete), problem, Fault)) {
                    std::filesystem::resize_file(GamesPath(), complete, ec);
                    problem = ec ? "cannot cut " + Utf8(GamesPath()) + " (" + ec.message() + ")"
                                 : "A game cut short in games.pgn was set aside as " + Utf8(aside.filename());
                }
                std::lock_guard lock(mutex_);
                // Called on the writing thread, with mutex_ held.
                if (OnProblem) OnProblem(problem);
            }
            tally.AddGames(text.substr(0, complete));
        } else if (OnProblem) {
            OnProblem("The finished games in " + Utf8(GamesPath()) + " cannot be read (" + why + ")");
        }
    }
    std::lock_guard lock(mutex_);
    // Replaced whole; UpdateRecordText waits on tallyReady_.
    tally_ = std::move(tally);
    tallyReady_ = true;
}

} // namespace zelkor::game
