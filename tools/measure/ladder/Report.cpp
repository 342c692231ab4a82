/*
 * Formats the ladder's results as Markdown tables: ScoreTable turns each pairing's tally into an
 * Elo estimate and one row, and MoveTimeTable summarizes each side's move times in milliseconds.
 * Header and Row build the pipe-separated lines, and FormatElo and FormatInterval write the
 * estimate's numbers.
 */
#include "tools/measure/ladder/Report.h"

#include <cmath>
#include <cstdio>

namespace zelkor::ladder {

namespace {

std::string Printed(const char* format, double value) {
    char text[64];
    // snprintf cuts the text to fit the 64-byte buffer.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Row(const std::vector<std::string>& cells) {
    std::string row = "|";
    for (const std::string& cell : cells) row += " " + cell + " |";
    return row + "\n";
}

std::string Header(const std::vector<std::string>& titles) {
    std::string rule = "|";
    // Each title's dashes cover the title and its two spaces: "games" gets 7.
    for (const std::string& title : titles) rule += std::string(title.size() + 2, '-') + "|";
    return Row(titles) + rule + "\n";
}

} // namespace

std::string FormatElo(double elo) {
    if (std::isinf(elo)) return elo > 0 ? "+inf" : "-inf";
    const double rounded = std::round(elo);
    // Rounding -0.4 gives -0, which "%+.0f" would print as "-0"; it is replaced by 0.0 so it
    // prints "+0".
    return Printed("%+.0f", rounded == 0 ? 0.0 : rounded);  // never "-0"
}

std::string FormatInterval(const TEloEstimate& estimate) {
    const bool lowOpen = std::isinf(estimate.Low);
    const bool highOpen = std::isinf(estimate.High);
    if (lowOpen && highOpen) return "unbounded";
    if (lowOpen) return std::string("< ").append(FormatElo(estimate.High));
    if (highOpen) return std::string("> ").append(FormatElo(estimate.Low));
    return std::string("[").append(FormatElo(estimate.Low)).append(", ").append(FormatElo(estimate.High)).append("]");
}

std::string ScoreTable(const std::vector<TPairing>& pairings, const std::vector<TScoreTally>& tallies) {
    std::string table =
        Header({"pairing", "games", "wins", "draws", "losses", "score", "Elo difference", "95% interval"});
    // Stops at the shorter of the two vectors.
    for (size_t i = 0; i < pairings.size() && i < tallies.size(); ++i) {
        const TScoreTally& t = tallies[i];
        const TEloEstimate estimate = EstimateElo(t);
        // Score is a fraction shown as a percentage: 0.625 prints "62.5%".
        table += Row({pairings[i].Name(), std::to_string(t.Games()), std::to_string(t.Wins), std::to_string(t.Draws),
                      std::to_string(t.Losses), Printed("%.1f%%", 100 * estimate.Score), FormatElo(estimate.Elo),
                      FormatInterval(estimate)});
    }
    return table;
}

std::string MoveTimeTable(const std::vector<TMoveTimes>& times) {
    std::string table = Header({"side", "moves", "median ms", "max ms"});
    for (const TMoveTimes& t : times) {
        const TTimeSummary summary = SummarizeTimes(t.Seconds);
        // Times come in seconds and are shown in milliseconds with two decimals: 0.01234 prints
        // "12.34".
        table += Row({std::string(t.Side.Name()), std::to_string(summary.Count), Printed("%.2f", 1000 * summary.Median),
                      Printed("%.2f", 1000 * summary.Max)});
    }
    return table;
}

} // namespace zelkor::ladder
