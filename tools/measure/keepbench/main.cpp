// zelkor-keepbench: what keeping the game between runs costs the player.
//  1. The main thread's wait for the save after a move, at the end of a
//     150-move game (the text is made on the main thread, the disk is
//     written and flushed on the keeper's own thread, timed apart).
//  2. Start-up with a saved game and a large games.pgn against start-up
//     with nothing kept: the main thread's part of it (options read, game
//     resumed), median of several runs, and how long the keeper's thread
//     takes to look through games.pgn beside it.
// Files go to a folder on the machine's own disk (--folder, default a new
// folder in the current one), removed afterwards.
//   zelkor-keepbench [--folder DIR] [--runs N] [--games-mb N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "chess/rules/ChessBoard.h"
#include "game/keeping/GameKeeper.h"
#include "game/keeping/SavedGame.h"
#include "game/logic/GameFlow.h"
#include "game/logic/Records.h"
#include "platform/WindowTimer.h"

using namespace zelkor;
using namespace zelkor::game;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct TRun {
    TRun() {
        SetDefaultOptions(s);
        flow.AttachBoardEvents();
    }
    ~TRun() {
        keeper.Finish();
        board.StopThinking();
    }
    TSceneState s;
    TChessBoard board;
    TWindowTimer clock;
    TGameFlow flow{s, board, clock};
    TGameKeeper keeper{s, flow, board};
};

// A random legal move, a capture only when there is nothing else: the
// material stays on the board, and the game long.
std::optional<std::pair<Square, Square>> RandomMove(const TChessBoard& board, std::mt19937& random) {
    std::vector<std::pair<Square, Square>> quiet, captures;
    for (int a = 1; a <= 64; ++a)
        for (int b = 1; b <= 64; ++b)
            if (board.IsLegalMove(Square(a), Square(b)))
                (board.PieceAt(Square(b)) == ' ' ? quiet : captures).emplace_back(Square(a), Square(b));
    const auto& from = quiet.empty() ? captures : quiet;
    if (from.empty()) return std::nullopt;
    return from[random() % from.size()];
}

// Plays `plies` random legal moves (the same each time for a seed) without
// the game ending; false when this seed's game ends first.
bool PlayRandomGame(TRun& run, int plies, unsigned seed) {
    std::mt19937 random(seed);
    run.s.Screen = ScreenMode::Game;
    run.flow.ResetGame();
    run.board.SetComputerPlaysBlack(false);
    run.board.SetComputerPlaysWhite(false);
    for (int ply = 0; ply < plies; ++ply) {
        const auto move = RandomMove(run.board, random);
        if (!move || run.board.GameEnded()) return false;
        const auto [from, to] = *move;
        // A promotion makes a queen, as the player's choice would.
        run.s.Record.PromotionLetter = run.board.WhiteToMove() ? 'Q' : 'q';
        if (!run.board.PlayMove(from, to)) return false;
        run.s.Move.Animating = false;
        if (run.board.GameEnded() || run.s.State == GameState::GameOver) return false;
        if (ply >= plies - 40) continue;  // the last moves are timed by the caller
        run.keeper.Tick();
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    fs::path folder = fs::current_path() / ("keepbench-" + std::to_string(std::random_device{}()));
    int runs = 5;
    int gamesMb = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--folder") folder = argv[i + 1];
        else if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--games-mb") gamesMb = std::max(0, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: zelkor-keepbench [--folder DIR] [--runs N] [--games-mb N]\n");
            return 2;
        }
    }
    // The folder goes however the run ends.
    struct TRemoveFolder {
        fs::path Folder;
        ~TRemoveFolder() {
            std::error_code ec;
            fs::remove_all(Folder, ec);
        }
    } removeFolder{folder};
    const TUserFolders empty{folder / "empty" / "config", folder / "empty" / "data"};
    const TUserFolders kept{folder / "kept" / "config", folder / "kept" / "data"};
    constexpr int kPlies = 300;  // 150 moves of each side

    // 1. The save after a move at the end of a 150-move game.
    std::vector<double> mainMs, diskMs;
    {
        TRun run;
        run.keeper.Open(kept);
        unsigned seed = 1;
        while (!PlayRandomGame(run, kPlies - 40, seed))
            if (++seed > 200) {
                std::fprintf(stderr, "no random game of %d plies without an end in 200 tries\n", kPlies);
                return 1;
            }
        // The last 40 plies, each saved as the game saves it.
        std::mt19937 random(seed);
        for (int ply = 0; ply < 40; ++ply) {
            const auto move = RandomMove(run.board, random);
            if (!move) break;
            const auto [from, to] = *move;
            run.s.Record.PromotionLetter = run.board.WhiteToMove() ? 'Q' : 'q';
            run.board.PlayMove(from, to);
            run.s.Move.Animating = false;
            if (run.s.State == GameState::GameOver) break;
            const Clock::time_point t0 = Clock::now();
            run.keeper.Tick();
            const Clock::time_point t1 = Clock::now();
            run.keeper.Flush();
            const Clock::time_point t2 = Clock::now();
            mainMs.push_back(Ms(t1 - t0));
            diskMs.push_back(Ms(t2 - t1));
        }
        std::printf("game of %d plies, saved after each of the last %zu\n", run.board.TakeBackCount(), mainMs.size());
        std::printf("  main thread per save: median %.3f ms, max %.3f ms (the limit is 5 ms)\n", Median(mainMs),
                    *std::max_element(mainMs.begin(), mainMs.end()));
        std::printf("  keeper thread per save (written, flushed, renamed): median %.3f ms, max %.3f ms\n", Median(diskMs),
                    *std::max_element(diskMs.begin(), diskMs.end()));
    }

    // 2. Start-up with the saved game and a large games.pgn, and without.
    {
        std::string game = "[Event \"Zelkor Chess game\"]\n[Site \"Zelkor Chess\"]\n[Date \"2026.12.17\"]\n[Round \"-\"]\n"
                           "[White \"Player\"]\n[Black \"Zelkor Chess (Medium)\"]\n[Result \"0-1\"]\n\n";
        for (int i = 0; i < 40; ++i) game += std::to_string(i + 1) + ". Nf3 Nf6 ";
        game += "0-1\n\n";
        std::ofstream games(kept.Data / "games.pgn", std::ios::binary | std::ios::trunc);
        for (size_t written = 0; written < size_t(gamesMb) << 20; written += game.size()) games << game;
    }
    {
        std::ifstream in(kept.Data / "game.pgn", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TSavedGame saved;
        std::string why;
        if (!ReadSavedGame(text, saved, why)) {
            std::fprintf(stderr, "the saved game cannot be read: %s\n", why.c_str());
            return 1;
        }
        std::printf("games.pgn: %.1f MB; saved game: %zu bytes, %zu plies\n",
                    double(fs::file_size(kept.Data / "games.pgn")) / (1 << 20), text.size(), saved.Game.Moves.size());
    }
    std::vector<double> withMs, withoutMs, scanMs;
    for (int i = 0; i < runs; ++i) {
        for (const bool withFiles : {false, true}) {
            fs::remove_all(empty.Config.parent_path());
            const Clock::time_point t0 = Clock::now();
            TRun run;
            run.keeper.Open(withFiles ? kept : empty);
            run.keeper.ResumeKeptGame();
            const Clock::time_point t1 = Clock::now();
            (withFiles ? withMs : withoutMs).push_back(Ms(t1 - t0));
            if (withFiles) {
                if (!run.flow.GameInProgress()) {
                    std::fprintf(stderr, "the saved game was not resumed\n");
                    return 1;
                }
                run.keeper.Flush();
                scanMs.push_back(Ms(Clock::now() - t1));
            }
        }
    }
    std::printf("start-up, main thread, median of %d: %.2f ms with them, %.2f ms without: %+.2f ms (the limit is +50 ms)\n",
                runs, Median(withMs), Median(withoutMs), Median(withMs) - Median(withoutMs));
    std::printf("  keeper thread looking through games.pgn beside it: median %.1f ms\n", Median(scanMs));
    return 0;
}
