// zelkor-reviewquality: the review measured against a far stronger engine.
// Every position of every game of a PGN file is judged by an outside UCI
// engine (Debian's stockfish by default) at a fixed node count, the same
// formulas give its falls of the mover's winning chances, and the game's
// own review is set beside it. Prints:
//   - the share of the moves where the outside engine sees a fall of 20
//     points or more that the review marks ? or ??;
//   - the share of the review's ?? where the outside engine sees a fall of
//     10 or more (and the same for its ?);
//   - both engines' accuracies per side and game, and how they go together
//     (their correlation).
//   zelkor-reviewquality [--engine CMD] [--engine-nodes N] [--nodes N] [--jobs J] GAMES.pgn

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chess/notation/Fen.h"
#include "chess/notation/GamePosition.h"
#include "chess/notation/MoveText.h"
#include "chess/notation/Pgn.h"
#include "chess/notation/PgnFile.h"
#include "chess/review/GameAnalysis.h"
#include "chess/review/GameReview.h"
#include "tools/measure/ladder/EngineProcess.h"

using namespace zelkor;
using namespace zelkor::review;

namespace {

// One job per position: a game of M moves gives M+1 jobs, from the start position through the
// position after the last move. They are pushed game by game and ply by ply, so each game's jobs
// form one run in the vector, in the same order as its review's Scores.
struct TPositionJob {
    size_t Game = 0, Ply = 0;
    std::string Command;  // "position ..." for the outside engine
    bool WhiteToMove = true;
    bool Over = false;    // the game cannot go on: the review's own score stands
};

// The outside engine's score of the position in its last report, White's side.
TScore AskEngine(ladder::TEngineProcess& engine, const TPositionJob& job, uint64_t nodes) {
    // Each job carries the whole "position fen ... moves ..." line, so the engine keeps nothing
    // from the last job between calls, and a worker may take positions from any game in any order.
    engine.Send(job.Command);
    engine.Send("go nodes " + std::to_string(nodes));
    TScore score;
    for (;;) {
        // Lines are read until "bestmove". Each info line with an exact score overwrites the one
        // kept before, so the score returned is the engine's last exact report.
        const auto line = engine.NextLine(std::chrono::minutes(10));
        if (!line) {
            std::fprintf(stderr, "the engine stopped answering\n");
            // An engine that stays silent for ten minutes ends the whole process with status 1.
            std::exit(1);
        }
        if (line->rfind("bestmove", 0) == 0) break;
        std::istringstream words(*line);
        std::string word;
        // A score on the same line as "lowerbound" or "upperbound" is not exact and is not kept.
        // If every report is a bound, the default TScore is returned.
        bool bound = false;
        std::optional<TScore> seen;
        while (words >> word) {
            if (word == "lowerbound" || word == "upperbound") bound = true;
            if (word != "score") continue;
            std::string kind;
            int value = 0;
            // After the word "score" come a kind and a number. For example, "score cp 34" gives
            // TScore::Cp(34), and "score mate -3" gives TScore::MateIn(-3).
            words >> kind >> value;
            if (kind == "cp") seen = TScore::Cp(value);
            if (kind == "mate") seen = TScore::MateIn(value);
        }
        if (seen && !bound) score = *seen;
    }
    // UCI reports scores from the mover's side. With Black to move, cp 50 is negated to -50, which
    // puts it on White's side like the review's scores.
    return job.WhiteToMove ? score : score.Negated();
}

// Pearson correlation of two series of equal length. It returns 0 when either series has no
// spread, and also when both are empty (then saa stays 0). For example, a = {1,2,3} and b =
// {2,4,6} give sab 4, saa 2, sbb 8, and 4 / sqrt(16) = 1.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const double n = double(a.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

// Scores are on White's side, so for a Black move the sign flips. A positive result always means
// the move lowered the mover's winning chances.
double Fall(const TScore& before, const TScore& after, bool white) {
    const double b = WinningChances(before), a = WinningChances(after);
    return white ? b - a : a - b;
}

} // namespace

int main(int argc, char** argv) {
    std::string engineCommand = "/usr/games/stockfish";
    uint64_t engineNodes = 1'000'000, nodes = kDefaultReviewNodes;
    int jobs = 2;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given as the last argument, a second file name, or any unknown word all lead
        // to the usage message and exit 2.
        if (a == "--engine" && i + 1 < argc) engineCommand = argv[++i];
        else if (a == "--engine-nodes" && i + 1 < argc) engineNodes = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--nodes" && i + 1 < argc) nodes = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--jobs" && i + 1 < argc) jobs = std::max(1, std::atoi(argv[++i]));
        else if (file.empty() && a[0] != '-') file = a;
        else {
            std::fprintf(stderr, "usage: zelkor-reviewquality [--engine CMD] [--engine-nodes N] [--nodes N] [--jobs J] GAMES.pgn\n");
            return 2;
        }
    }
    // With no file argument, the name stays empty and the open fails here with exit 2.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return 2;
    }
    std::vector<TPgnGame> games;
    {
        TPgnFileReader reader(in);
        TPgnFileGame entry;
        while (reader.Next(entry)) {
            TPgnGame g;
            std::string error;
            // A game that fails to parse is skipped without a message, so every index below counts
            // only the games that were read.
            if (ReadPgn(entry.Text, g, error)) games.push_back(std::move(g));
        }
    }

    // The game's own review of each game.
    std::vector<TGameReview> reviews;
    for (const TPgnGame& g : games) {
        // Games are reviewed one after another, each at `nodes` nodes with `jobs` threads.
        reviews.push_back(*ReviewGame(g.Start, g.Moves, {nodes, jobs}));
        std::fprintf(stderr, "\rreviewed %zu of %zu games", reviews.size(), games.size());
    }
    std::fprintf(stderr, "\n");

    // The outside engine's score of every position, one engine per job.
    std::vector<TPositionJob> positions;
    for (size_t gi = 0; gi < games.size(); ++gi) {
        const TPgnGame& g = games[gi];
        // The command grows by one move per ply, so the job for ply k lists exactly the first k
        // moves. At ply 0 it ends with "moves" and lists none.
        std::string command = "position fen " + FenText(g.Start) + " moves";
        TGamePosition position(g.Start);
        for (size_t ply = 0; ply <= g.Moves.size(); ++ply) {
            // GameOver marks a position where the game cannot go on. Such a job later takes the
            // review's own score instead of asking the engine.
            positions.push_back({gi, ply, command, position.Position().WhiteToMove, reviews[gi].GameOver[ply]});
            if (ply == g.Moves.size()) break;
            command += " " + MoveText(g.Moves[ply]);
            position.Play(g.Moves[ply]);
        }
    }
    std::vector<TScore> outside(positions.size());
    std::atomic<size_t> next{0}, done{0};
    std::mutex print;
    auto work = [&] {
        // Each worker starts and owns its own engine process, limited to one thread, so `jobs`
        // workers run `jobs` engines side by side.
        ladder::TEngineProcess engine(engineCommand);
        engine.Send("uci");
        engine.WaitFor("uciok", std::chrono::minutes(1));
        engine.Send("setoption name Threads value 1");
        engine.Send("ucinewgame");
        engine.Send("isready");
        engine.WaitFor("readyok", std::chrono::minutes(1));
        // fetch_add hands each index to exactly one worker. Every worker writes only its own
        // outside[i], so results need no lock. The mutex only keeps the progress lines from
        // mixing.
        for (size_t i; (i = next.fetch_add(1)) < positions.size();) {
            const TPositionJob& job = positions[i];
            outside[i] = job.Over ? reviews[job.Game].Scores[job.Ply] : AskEngine(engine, job, engineNodes);
            const size_t n = ++done;
            std::lock_guard lock(print);
            if (n % 20 == 0 || n == positions.size())
                std::fprintf(stderr, "\rthe outside engine: %zu of %zu positions", n, positions.size());
        }
    };
    {
        std::vector<std::thread> workers;
        for (int j = 0; j < jobs; ++j) workers.emplace_back(work);
        for (std::thread& t : workers) t.join();
    }
    std::fprintf(stderr, "\n");

    // The two side by side.
    int clear = 0, clearMarked = 0, blunders = 0, blundersSeen = 0, mistakes = 0, mistakesSeen = 0, moves = 0;
    std::vector<double> ours, theirs;
    std::vector<std::string> unconfirmed;
    size_t at = 0;
    std::printf("game | moves | ?! ? ?? (White/Black) | accuracy ours | accuracy outside\n");
    for (size_t gi = 0; gi < games.size(); ++gi) {
        const TGameReview& r = reviews[gi];
        // This slice takes r.Scores.size() outside scores for the game and moves `at` past them.
        // That lines up with `positions` only while Scores holds one entry per position, which is
        // Moves.size() + 1.
        std::vector<TScore> scores(outside.begin() + long(at), outside.begin() + long(at + r.Scores.size()));
        at += r.Scores.size();
        for (size_t i = 0; i < r.Moves.size(); ++i) {
            const bool white = r.WhiteMoves(i);
            // scores[i] is the position before move i and scores[i + 1] the position after it,
            // both from the outside engine.
            const double fall = Fall(scores[i], scores[i + 1], white);
            const Mark mark = r.Moves[i].Marked;
            ++moves;
            if (fall >= 20) {
                ++clear;
                clearMarked += mark == Mark::Mistake || mark == Mark::Blunder;
            }
            if (mark == Mark::Blunder) {
                ++blunders;
                blundersSeen += fall >= 10;
                if (fall < 10)
                    unconfirmed.push_back(games[gi].Tag("White") + " - " + games[gi].Tag("Black") + ", ply " +
                                          std::to_string(i + 1) + " " + r.Moves[i].San + ": the review's fall " +
                                          std::to_string(int(std::lround(Fall(r.Scores[i], r.Scores[i + 1], white)))) +
                                          ", the outside engine's " + std::to_string(int(std::lround(fall))));
            }
            if (mark == Mark::Mistake) {
                ++mistakes;
                mistakesSeen += fall >= 5;
            }
        }
        // From the standard start, the first outside score is set to cp 15 only now, after the
        // falls above were taken from the engine's own first score. It therefore changes the
        // accuracy alone.
        if (IsStandardStart(r.Start)) scores.front() = TScore::Cp(15);
        const TGameAccuracy theirAccuracy = GameAccuracy(scores, r.Start.WhiteToMove);
        std::printf("%s - %s | %zu | %d %d %d / %d %d %d | %.1f / %.1f | %.1f / %.1f\n", games[gi].Tag("White").c_str(),
                    games[gi].Tag("Black").c_str(), r.Moves.size(), r.Count(true, Mark::Inaccuracy),
                    r.Count(true, Mark::Mistake), r.Count(true, Mark::Blunder), r.Count(false, Mark::Inaccuracy),
                    r.Count(false, Mark::Mistake), r.Count(false, Mark::Blunder), r.Accuracy.White, r.Accuracy.Black,
                    theirAccuracy.White, theirAccuracy.Black);
        // Each game adds White then Black to both vectors, so their pairs line up and the
        // correlation runs over two values per game.
        ours.push_back(r.Accuracy.White);
        ours.push_back(r.Accuracy.Black);
        theirs.push_back(theirAccuracy.White);
        theirs.push_back(theirAccuracy.Black);
    }
    // An empty whole gives 0 % instead of a division by zero.
    auto share = [](int part, int whole) { return whole ? 100.0 * part / whole : 0.0; };
    std::printf("\n%zu games, %d moves; the review at %llu nodes a position, the outside engine at %llu\n", games.size(),
                moves, static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(engineNodes));
    std::printf("moves the outside engine sees falling 20 points or more: %d, marked ? or ?? by the review: %d (%.0f %%)\n",
                clear, clearMarked, share(clearMarked, clear));
    std::printf("the review's ??: %d, a fall of 10 or more for the outside engine: %d (%.0f %%)\n", blunders, blundersSeen,
                share(blundersSeen, blunders));
    std::printf("the review's ?: %d, a fall of 5 or more for the outside engine: %d (%.0f %%)\n", mistakes, mistakesSeen,
                share(mistakesSeen, mistakes));
    std::printf("accuracies per side and game: correlation %.2f over %zu\n", Correlation(ours, theirs), ours.size());
    for (const std::string& line : unconfirmed) std::printf("  a ?? not confirmed: %s\n", line.c_str());
    return 0;
}
