/*
 * Turns zelkor-review's arguments into a TReviewCommand and runs the review over a PGN stream.
 * ParseReviewArguments checks each option and its range and requires exactly one file; RunReview
 * then reads the games one at a time with TPgnFileReader, parses each with ReadPgn, reviews it
 * with ReviewGame and writes the annotated game with WritePgn. Games that cannot be read or whose
 * review stops are reported on `err` and skipped, which makes the status 1; an input whose first
 * game is not text ends the run with 2.
 */
#include "tools/programs/review/ReviewCommand.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iomanip>

#include "chess/notation/Pgn.h"
#include "chess/notation/PgnFile.h"
#include "chess/review/GameReview.h"
#include "chess/review/ReviewedPgn.h"

namespace zelkor {

namespace {

// The accepted ranges of --nodes and --jobs, checked after a value has been read.
constexpr uint64_t kLeastNodes = 1'000;
constexpr uint64_t kMostNodes = 1'000'000'000;
constexpr int kMostJobs = 64;

// Accepts only text made entirely of digits: "", "-3", "12x" and values beyond uint64_t are
// refused, the last through from_chars' out-of-range error.
bool Number(const std::string& text, uint64_t& value) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// E.g. White "A" and no Black tag give " (A - ?)"; with neither tag there is no suffix at all.
std::string Who(const TPgnGame& game) {
    const std::string white = game.Tag("White"), black = game.Tag("Black");
    if (white.empty() && black.empty()) return {};
    return " (" + (white.empty() ? "?" : white) + " - " + (black.empty() ? "?" : black) + ")";
}

} // namespace

const char* ReviewUsage() {
    return "usage: zelkor-review [--nodes N] [--jobs J] [--openings DIR] GAMES.pgn\n"
           "Reviews each game of GAMES.pgn (\"-\" for standard input) with the Master engine and writes it\n"
           "to standard output with each move's evaluation, the marks ?!, ? and ??, the better move and\n"
           "why, and both sides' accuracy.\n"
           "  --nodes N  the nodes searched in each position (default 400000)\n"
           "  --jobs J   the positions searched at once (default 2)\n"
           "  --openings DIR  the openings' names (a.tsv .. e.tsv), by default those of the game\n";
}

// --help returns at once, so later arguments are not checked; a value is consumed only once it has
// parsed, and a bad value, an unknown option or a second file stops parsing with its reason in
// `why`.
std::optional<TReviewCommand> ParseReviewArguments(const std::vector<std::string>& args, std::string& why, bool& help) {
    TReviewCommand command;
    help = false;
    bool haveFile = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help = true;
            return command;
        }
        if (a == "--openings") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                why = "--openings takes a folder";
                return std::nullopt;
            }
            command.OpeningsFolder = args[++i];
            continue;
        }
        if (a == "--nodes" || a == "--jobs") {
            uint64_t value = 0;
            // A missing or non-numeric value fails before any range check, e.g. "--jobs x" gives
            // "--jobs takes a whole number" and "--nodes 500" then gives the range message.
            if (i + 1 >= args.size() || !Number(args[i + 1], value)) {
                why = a + " takes a whole number";
                return std::nullopt;
            }
            ++i;
            if (a == "--nodes") {
                if (value < kLeastNodes || value > kMostNodes) {
                    why = "--nodes takes " + std::to_string(kLeastNodes) + " to " + std::to_string(kMostNodes);
                    return std::nullopt;
                }
                command.Nodes = value;
            } else {
                if (value < 1 || value > uint64_t(kMostJobs)) {
                    why = "--jobs takes 1 to " + std::to_string(kMostJobs);
                    return std::nullopt;
                }
                command.Jobs = int(value);
            }
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            why = "no option " + a;
            return std::nullopt;
        } else if (haveFile) {
            why = "one file at a time";
            return std::nullopt;
        } else {
            command.File = a;
            haveFile = true;
        }
    }
    if (!haveFile) {
        why = "which PGN file?";
        return std::nullopt;
    }
    return command;
}

int RunReview(const TReviewCommand& command, std::istream& in, std::ostream& out, std::ostream& err) {
    TPgnFileReader reader(in);
    TPgnFileGame entry;
    int status = 0;
    size_t reviewed = 0, passed = 0;
    bool first = true;
    while (reader.Next(entry)) {
        const std::string where = "game " + std::to_string(entry.Number) + " (line " + std::to_string(entry.FirstLine) + ")";
        TPgnGame game;
        std::string error = entry.Problem;
        // The reader's own problem takes priority; a ReadPgn failure that gives no message becomes
        // "not a game".
        if (error.empty() && !ReadPgn(entry.Text, game, error) && error.empty()) error = "not a game";
        if (!error.empty()) {
            // A file that begins with what is no text at all is no PGN file.
            if (entry.Number == 1 && entry.Problem.rfind("not text", 0) == 0) {
                err << "zelkor-review: " << command.File << " is not a PGN file: " << entry.Problem << "\n";
                return 2;
            }
            err << "zelkor-review: " << where << ": " << error << "; passed over\n";
            status = 1;
            ++passed;
            continue;
        }
        const std::string name = where + Who(game);
        review::TAnalysisRun run;
        run.Jobs = command.Jobs;
        // With live progress the count is rewritten in place by the carriage return; the return
        // printed after the review puts the summary line at the start of that line.
        if (command.LiveProgress)
            run.OnProgress = [&](size_t done, size_t total) {
                err << "\rzelkor-review: " << name << ": " << done << " of " << total << " positions" << std::flush;
            };
        const auto start = std::chrono::steady_clock::now();
        const std::optional<review::TGameReview> result =
            review::ReviewGame(game.Start, game.Moves, {command.Nodes, command.Jobs, command.Openings}, run);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (command.LiveProgress) err << "\r";
        // The positions are the moves plus the starting position, e.g. 40 moves give 41.
        err << "zelkor-review: " << name << ": " << game.Moves.size() + 1 << " positions in "
            << std::fixed << std::setprecision(1) << seconds << " s\n";
        // A stopped review makes the status 1 but is not counted among the games passed over.
        if (!result) {
            err << "zelkor-review: " << name << ": the review was stopped; passed over\n";
            status = 1;
            continue;
        }
        // A blank line separates consecutive games in the output.
        if (!first) out << "\n";
        first = false;
        out << WritePgn(review::ReviewedGame(game, *result)) << std::flush;
        ++reviewed;
    }
    err << "zelkor-review: " << reviewed << (reviewed == 1 ? " game" : " games") << " reviewed";
    if (passed) err << ", " << passed << " passed over";
    err << "\n";
    return status;
}

} // namespace zelkor
