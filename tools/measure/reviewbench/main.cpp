// zelkor-reviewbench: what the review costs. Prints, each the median of
// --runs runs on this machine:
//   1. the review of a 40-move game (81 positions) at the default budget,
//      both workers, with the positions searched and the nodes a second;
//   2. the coach's check of a move, over every move of that game (or its
//      first --coach-moves);
//   3. with --games N (default 0: left out), zelkor-review's speed over N
//      games of games.pgn (repeated as needed), in games a minute.
//   zelkor-reviewbench [--runs N] [--games N] [--jobs J] [--nodes N] [--pgn FILE] [--coach-moves N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chess/notation/Pgn.h"
#include "chess/notation/PgnFile.h"
#include "chess/review/GameReview.h"
#include "chess/review/MoveCheck.h"
#include "chess/review/ReviewedPgn.h"

using namespace zelkor;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<TPgnGame> ReadGames(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(2);
    }
    TPgnFileReader reader(file);
    TPgnFileGame entry;
    std::vector<TPgnGame> games;
    while (reader.Next(entry)) {
        TPgnGame game;
        std::string error;
        if (ReadPgn(entry.Text, game, error)) games.push_back(std::move(game));
    }
    return games;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 3, gameCount = 0, jobs = 2, coachMoves = 80;
    uint64_t nodes = review::kDefaultReviewNodes;
    std::string pgn = ZELKOR_REVIEWBENCH_GAMES;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--games") gameCount = std::max(0, std::atoi(argv[i + 1]));
        else if (flag == "--jobs") jobs = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--nodes") nodes = std::max<uint64_t>(1000, std::strtoull(argv[i + 1], nullptr, 10));
        else if (flag == "--pgn") pgn = argv[i + 1];
        else if (flag == "--coach-moves") coachMoves = std::clamp(std::atoi(argv[i + 1]), 1, 80);
        else {
            std::fprintf(stderr, "usage: zelkor-reviewbench [--runs N] [--games N] [--jobs J] [--nodes N] [--pgn FILE] [--coach-moves N]\n");
            return 2;
        }
    }
    const std::vector<TPgnGame> games = ReadGames(pgn);
    // The first game of at least 40 moves, cut to 40.
    const auto forty = std::find_if(games.begin(), games.end(), [](const TPgnGame& g) { return g.Moves.size() >= 80; });
    if (forty == games.end()) {
        std::fprintf(stderr, "%s has no game of 40 moves\n", pgn.c_str());
        return 2;
    }
    TPgnGame game = *forty;
    game.Moves.resize(80);
    std::printf("the game: %s - %s, its first 40 moves (81 positions), %llu nodes a position, %d jobs\n",
                game.Tag("White").c_str(), game.Tag("Black").c_str(), static_cast<unsigned long long>(nodes), jobs);

    // 1. The review.
    std::vector<double> times;
    uint64_t searched = 0;
    int marks = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const auto review = review::ReviewGame(game.Start, game.Moves, {nodes, jobs});
        times.push_back(Seconds(Clock::now() - start));
        searched = review->Nodes;
        marks = 0;
        for (const review::TMoveReview& m : review->Moves) marks += m.Marked != review::Mark::None;
    }
    const double reviewSeconds = Median(times);
    std::printf("review: median of %d: %.2f s (the limit is 15 s); %d moves marked; %.2f M nodes, %.2f M nodes/s\n",
                runs, reviewSeconds, marks, double(searched) / 1e6, double(searched) / 1e6 / reviewSeconds);

    // 2. The coach's check of each move of the game.
    std::vector<double> checks;
    for (size_t i = 0; i < size_t(coachMoves); ++i) {
        const std::vector<engine::EngineMove> earlier(game.Moves.begin(), game.Moves.begin() + long(i));
        const auto start = Clock::now();
        review::CheckMove(game.Start, earlier, game.Moves[i]);
        checks.push_back(Seconds(Clock::now() - start));
    }
    std::printf("coach: a move's check over %zu moves: median %.3f s, slowest %.3f s (the limit is 0.7 s)\n",
                checks.size(), Median(checks), *std::max_element(checks.begin(), checks.end()));

    // 3. Many games, as zelkor-review reviews them.
    if (gameCount > 0) {
        const auto start = Clock::now();
        size_t positions = 0;
        for (int i = 0; i < gameCount; ++i) {
            const TPgnGame& g = games[size_t(i) % games.size()];
            const auto review = review::ReviewGame(g.Start, g.Moves, {nodes, jobs});
            positions += g.Moves.size() + 1;
            const std::string written = WritePgn(review::ReviewedGame(g, *review));
            if (written.empty()) return 1;
        }
        const double seconds = Seconds(Clock::now() - start);
        std::printf("zelkor-review over %d games (%zu distinct, %zu positions): %.1f s, %.2f games a minute\n", gameCount,
                    games.size(), positions, seconds, gameCount / seconds * 60);
    }
    return 0;
}
