/*
 * Turns the ladder's command-line arguments into TLadderOptions, checking each value's range as it
 * is read and the combinations of options after all are read; it also builds the default ladder
 * and the usage text. ParseOptions walks the arguments in order, so repeating a single-valued
 * option keeps the last value, while --pair, --level, --engine-option and --uci-option append.
 * Every failure returns nothing, with the reason in `error`.
 */
#include "tools/measure/ladder/Options.h"

#include <charconv>
#include <cstdlib>
#include <thread>

namespace zelkor::ladder {

namespace {

// Upper bound for --games, --from and --starts.
constexpr int kMaxGames = 1'000'000;
// Upper bound for --jobs and cap on the default job count.
constexpr int kMaxJobs = 256;

// The whole text must be read: "12x", " 12" and "+12" fail, as does a value that does not fit
// Number (for an unsigned type, "-1" fails too).
template <class Number>
bool ParseNumber(std::string_view text, Number& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "A:B" with both names known.
std::optional<TPairing> ParsePairing(std::string_view text, std::string& error) {
    // Splits at the first colon, so in "A:B:C" the second name is "B:C", which must then be a
    // known name.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        error = "a pairing is written A:B, not '" + std::string(text) + "'";
        return std::nullopt;
    }
    const std::string_view names[2] = {text.substr(0, colon), text.substr(colon + 1)};
    std::optional<TContestant> sides[2];
    for (int i = 0; i < 2; ++i) {
        sides[i] = TContestant::Named(names[i]);
        if (!sides[i]) {
            error = "no level or player named '" + std::string(names[i]) + "'";
            return std::nullopt;
        }
    }
    return TPairing{*sides[0], *sides[1]};
}

// "NAME=VALUE".
bool ParseSetting(std::string_view text, std::vector<std::pair<std::string, std::string>>& into) {
    const size_t equals = text.find('=');
    // "=5" is refused for its empty name; "N=" is taken with an empty value.
    if (equals == std::string_view::npos || equals == 0) return false;
    into.emplace_back(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    return true;
}

// Seconds with an optional fraction, to milliseconds.
bool ParseSeconds(std::string_view text, int64_t& ms) {
    // strtod needs a terminated string, which a string_view does not guarantee.
    const std::string copy(text);
    char* end = nullptr;
    const double seconds = std::strtod(copy.c_str(), &end);
    // The negated comparison also refuses NaN; "inf" fails the 86400-second bound.
    if (copy.empty() || end != copy.c_str() + copy.size() || !(seconds >= 0) || seconds > 86400) return false;
    // Rounds to the nearest millisecond: 0.0015 s gives 1.5 + 0.5, so 2 ms.
    ms = static_cast<int64_t>(seconds * 1000 + 0.5);
    return true;
}

bool KnownLevel(std::string_view name) {
    if (name == "Depth" || LevelNamed(name)) return true;
    int elo = 0;
    // "Elo:1500" is known; "Elo:0", "Elo:5000" and "Elo:" are not, as the bounds exclude both
    // ends.
    return name.rfind("Elo:", 0) == 0 && ParseNumber(name.substr(4), elo) && elo > 0 && elo < 5000;
}

int DefaultJobs() {
    const unsigned threads = std::thread::hardware_concurrency();
    // hardware_concurrency gives 0 when it cannot tell, which becomes one job.
    return threads == 0 ? 1 : static_cast<int>(std::min<unsigned>(threads, kMaxJobs));
}

} // namespace

std::string TPairing::Name() const { return std::string(First.Name()) + "-" + std::string(Second.Name()); }

std::vector<TPairing> DefaultLadder() {
    std::vector<TPairing> ladder;
    TContestant weaker;  // the random mover first
    // Each level is paired with the one listed before it, the stronger named first, so the first
    // level meets the random mover.
    for (const TLevelInfo& info : AllLevels()) {
        const TContestant stronger{info.Id};
        ladder.push_back({stronger, weaker});
        weaker = stronger;
    }
    return ladder;
}

std::optional<TLadderOptions> ParseOptions(std::span<const std::string_view> args, std::string& error) {
    TLadderOptions options;
    // Set before the loop so that --jobs can replace it.
    options.Jobs = DefaultJobs();
    bool engineProtocolGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Returns a fresh set with only Help on: everything parsed so far is dropped and later
        // arguments are not checked.
        if (arg == "--help" || arg == "-h") {
            TLadderOptions help;
            help.Help = true;
            return help;
        }
        if (arg == "--conversion") {
            options.Conversion = true;
            continue;
        }
        if (arg == "--full-rules") {
            options.FullRules = true;
            continue;
        }
        // Every option named here takes a value; any other argument is unknown.
        if (arg != "--pair" && arg != "--games" && arg != "--jobs" && arg != "--limit" && arg != "--seed" &&
            arg != "--starts" && arg != "--from" && arg != "--engine" && arg != "--engine-name" &&
            arg != "--engine-protocol" && arg != "--engine-option" && arg != "--engine-elo" && arg != "--level" &&
            arg != "--uci" && arg != "--uci-option" && arg != "--clock") {
            error = "unknown argument '" + std::string(arg) + "'";
            return std::nullopt;
        }
        // An option given as the last argument has no value to take.
        if (i + 1 >= args.size()) {
            error = std::string(arg) + " needs a value";
            return std::nullopt;
        }
        // The next argument is consumed as the value whatever it looks like, so a value may itself
        // start with "--".
        const std::string_view value = args[++i];
        // These three refuse an empty value; the other string values may be empty.
        if (arg == "--engine" || arg == "--engine-name" || arg == "--uci") {
            if (value.empty()) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            (arg == "--engine" ? options.EngineCommand : arg == "--uci" ? options.UciProgram : options.EngineName) =
                std::string(value);
        } else if (arg == "--engine-option" || arg == "--uci-option") {
            if (!ParseSetting(value, arg == "--engine-option" ? options.EngineOptions : options.UciOptions)) {
                error = std::string(arg) + " takes NAME=VALUE, not '" + std::string(value) + "'";
                return std::nullopt;
            }
        } else if (arg == "--engine-protocol") {
            if (value != "uci" && value != "xboard") {
                error = "--engine-protocol takes uci or xboard, not '" + std::string(value) + "'";
                return std::nullopt;
            }
            options.EngineProtocol = value == "xboard" ? TEngineProtocol::Xboard : TEngineProtocol::Uci;
            // Recorded apart from EngineProtocol because an explicit "uci" leaves it at its
            // default value.
            engineProtocolGiven = true;
        } else if (arg == "--engine-elo") {
            int elo = 0;
            // Unlike "Elo:N" for --level, both 0 and 5000 are taken here.
            if (!ParseNumber(value, elo) || elo < 0 || elo > 5000) {
                error = "--engine-elo takes an Elo from 0 to 5000";
                return std::nullopt;
            }
            options.EngineElo = elo;
        } else if (arg == "--level") {
            if (!KnownLevel(value)) {
                error = "--level takes Depth, a level's name or Elo:N, not '" + std::string(value) + "'";
                return std::nullopt;
            }
            options.Levels.emplace_back(value);
        } else if (arg == "--clock") {
            // Split at the first '+': "300+2" gives ClockMs 300000 and IncrementMs 2000. The
            // increment may be zero but the clock may not.
            const size_t plus = value.find('+');
            if (plus == std::string_view::npos || !ParseSeconds(value.substr(0, plus), options.ClockMs) ||
                !ParseSeconds(value.substr(plus + 1), options.IncrementMs) || options.ClockMs <= 0) {
                error = "--clock takes SECONDS+INCREMENT, such as 60+0 or 300+2";
                return std::nullopt;
            }
        } else if (arg == "--pair") {
            const std::optional<TPairing> pairing = ParsePairing(value, error);
            if (!pairing) return std::nullopt;
            options.Pairings.push_back(*pairing);
        } else if (arg == "--games") {
            // Must be even because each opening is played once with either colour.
            if (!ParseNumber(value, options.Games) || options.Games < 2 || options.Games > kMaxGames ||
                options.Games % 2 != 0) {
                error = "--games takes an even number from 2 to " + std::to_string(kMaxGames);
                return std::nullopt;
            }
        } else if (arg == "--jobs") {
            if (!ParseNumber(value, options.Jobs) || options.Jobs < 1 || options.Jobs > kMaxJobs) {
                error = "--jobs takes a number from 1 to " + std::to_string(kMaxJobs);
                return std::nullopt;
            }
        } else if (arg == "--limit") {
            if (!ParseNumber(value, options.LimitMs) || options.LimitMs < 1 || options.LimitMs > 600000) {
                error = "--limit takes milliseconds from 1 to 600000";
                return std::nullopt;
            }
        } else if (arg == "--from") {
            if (!ParseNumber(value, options.FirstGame) || options.FirstGame < 1 || options.FirstGame > kMaxGames) {
                error = "--from takes a game number from 1 to " + std::to_string(kMaxGames);
                return std::nullopt;
            }
            // Given as a 1-based game number and stored 0-based: "--from 51" leaves out games
            // 0..49.
            --options.FirstGame;
        } else if (arg == "--starts") {
            if (!ParseNumber(value, options.RandomStarts) || options.RandomStarts < 0 ||
                options.RandomStarts > kMaxGames) {
                error = "--starts takes a number from 0 to " + std::to_string(kMaxGames);
                return std::nullopt;
            }
        } else if (!ParseNumber(value, options.Seed)) {
            error = "--seed takes a whole number from 0 to 2^64-1";
            return std::nullopt;
        }
    }
    // Checked after the loop because --games may follow --from. With the default 100 games,
    // "--from 101" makes FirstGame 100 and is refused, the message showing 101.
    if (options.FirstGame >= options.Games) {
        error = "--from " + std::to_string(options.FirstGame + 1) + " is past the last game, " +
                std::to_string(options.Games);
        return std::nullopt;
    }
    // Options that only mean something against an outside engine are refused without --engine;
    // EngineElo counts as given whenever it holds a value, 0 included.
    if (options.EngineCommand.empty() &&
        (!options.Levels.empty() || !options.EngineOptions.empty() || options.EngineElo ||
         !options.UciOptions.empty() || engineProtocolGiven)) {
        error = "--level, --engine-protocol, --engine-option, --engine-elo and --uci-option go with --engine";
        return std::nullopt;
    }
    // Playing an outside engine needs at least one level, so Depth is used when none was given.
    if (!options.EngineCommand.empty() && options.Levels.empty()) options.Levels.emplace_back("Depth");
    // Takes the command up to its first space, or the whole command when there is none; with no
    // --engine this stays empty.
    if (options.EngineName.empty()) options.EngineName = options.EngineCommand.substr(0, options.EngineCommand.find(' '));
    // The default ladder is used only when no --pair was given.
    if (options.Pairings.empty()) options.Pairings = DefaultLadder();
    return options;
}

std::string UsageText() {
    std::string levels;
    // Every name gets a trailing ", ", so in the text the list runs straight into "Random" and "or
    // Elo:N".
    for (const TLevelInfo& info : AllLevels()) levels += std::string(info.Name) + ", ";
    return "usage: zelkor-ladder [--pair A:B]... [--games N] [--from K] [--jobs J] [--full-rules] [--limit MS]\n"
           "                     [--seed S]\n"
           "       zelkor-ladder --conversion [--starts N] [--seed S]\n"
           "       zelkor-ladder --engine CMD [--engine-protocol uci|xboard] [--engine-option N=V]...\n"
           "                     [--engine-name NAME] [--engine-elo E] [--level L]... [--clock S+I] [--games N]\n"
           "                     [--from K] [--jobs J] [--seed S]\n"
           "                     [--uci PATH] [--uci-option N=V]...\n"
           "  --pair A:B    let A play B (repeatable); a name is one of " +
           levels +
           "Random\n"
           "                (default: the ladder Beginner:Random, Novice:Beginner, Easy:Novice,\n"
           "                Medium:Easy, Hard:Medium)\n"
           "  --games N     games per pairing, even: each opening is played with both colours (default 100)\n"
           "  --from K      play only games K to N of each pairing: each game is the same in any run\n"
           "                with the same seed, so a run that was cut off can be finished and the tallies added\n"
           "  --jobs J      games played at once (default: one per hardware thread)\n"
           "  --full-rules  both sides know the game's earlier positions and how to mate a bare king\n"
           "  --limit MS    a plain level's search ends after MS milliseconds with its last whole iteration's move\n"
           "  --conversion  every level mates king and queen, and king and rook, against a bare king from\n"
           "                ten chosen starts and N random ones of each material (default 20), with and\n"
           "                without full rules; prints how many were mated and in how many plies\n"
           "  --seed S      seed of the openings, the random starts and the sides' random choices (default 1)\n"
           "  --engine CMD  play zelkor-uci against the engine CMD (run by /bin/sh; UCI or xboard) under a\n"
           "                clock that the ladder keeps; reports the score, the Elo, losses on time and the time\n"
           "                per move against the budget the clock gives\n"
           "  --engine-protocol P  the protocol it speaks: uci (default) or xboard (version 2, such as\n"
           "                       fairymax)\n"
           "  --engine-option N=V  an option for that engine (repeatable), such as UCI_Elo=1500; an xboard\n"
           "                       engine is sent option N=V\n"
           "  --engine-name NAME   its name in the tables (default: the command's first word)\n"
           "  --engine-elo E       its strength, to give zelkor-uci's in Elo\n"
           "  --level L     zelkor-uci's level: Depth (default), " + levels + "or Elo:N\n"
           "                (UCI_LimitStrength at N); repeatable, one match each\n"
           "  --clock S+I   each side's seconds and increment (default 60+0)\n"
           "  --uci PATH    the zelkor-uci program (default: the one built beside this program)\n"
           "  --uci-option N=V     another option for zelkor-uci (repeatable), such as Move Overhead=50\n";
}

} // namespace zelkor::ladder
