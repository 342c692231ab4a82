// Engines that speak the xboard protocol in the ladder's matches: the
// reading of their lines (broken ones included), what such an engine is
// sent, small stand-in engines written in the shell that resign, refuse a
// move, say nothing or write garbled lines, and whole games of zelkor-uci
// against a stand-in that passes each position to another zelkor-uci.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "chess/notation/MoveText.h"
#include "tests/support/BuildPaths.h"
#include "tools/measure/ladder/EngineMatch.h"
#include "tools/measure/ladder/Referee.h"
#include "tools/measure/ladder/XboardLine.h"
#include "tools/measure/ladder/XboardSide.h"

namespace zelkor::ladder {
namespace {

using Kind = TXboardLine::TKind;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// ---- the lines an engine writes ----

struct LineCase {
    const char* Line;
    Kind Expected;
    const char* Text = "";
    Pairs Features = {};
};

TEST(XboardLine, EachLineIsReadForWhatItMeans) {
    const std::vector<LineCase> cases{
        {"feature setboard=1 usermove=1 done=1", Kind::Feature, "",
         {{"setboard", "1"}, {"usermove", "1"}, {"done", "1"}}},
        {"feature myname=\"Fairy-Max 5.0b\" ping=1", Kind::Feature, "", {{"myname", "Fairy-Max 5.0b"}, {"ping", "1"}}},
        {"feature option=\"Resign -check 0\"\t done=0 ", Kind::Feature, "",
         {{"option", "Resign -check 0"}, {"done", "0"}}},
        {"feature myname=\"\"", Kind::Feature, "", {{"myname", ""}}},
        {"move e7e5", Kind::Move, "e7e5"},
        {"move e7e8q", Kind::Move, "e7e8q"},
        {"  move\te1g1 ", Kind::Move, "e1g1"},
        {"resign", Kind::Resign},
        {"1-0 {White mates}", Kind::Result, "1-0"},
        {"0-1 {Black mates}", Kind::Result, "0-1"},
        {"1/2-1/2 {Draw by repetition}", Kind::Result, "1/2-1/2"},
        {"Illegal move: e2e5", Kind::Refused, "Illegal move: e2e5"},
        {"Illegal move (not legal now): e1g1", Kind::Refused, "Illegal move (not legal now): e1g1"},
        {"Illegal move:e9e4", Kind::Refused, "Illegal move:e9e4"},
        {"pong 3", Kind::Pong, "3"},
        // Passed over.
        {"9 156 1084 48000 Nf3 Nc6", Kind::Other},
        {"1. ... e7e5", Kind::Other},
        {"# times @ 1902260535", Kind::Other},
        {"telluser hello", Kind::Other},
        {"tellusererror bad things", Kind::Other},
        {"tellics say Fairy-Max", Kind::Other},
        {"Error (unknown command): nopost", Kind::Other},
        {"offer draw", Kind::Other},
        {"", Kind::Other},
        {"movement e2e4", Kind::Other},
        {"Illegally moved", Kind::Other},
        // Broken: read as such, whole.
        {"move", Kind::Garbled, "move"},
        {"move   ", Kind::Garbled, "move   "},
        {"feature", Kind::Garbled, "feature"},
        {"feature setboard", Kind::Garbled, "feature setboard"},
        {"feature setboard=", Kind::Garbled, "feature setboard="},
        {"feature =1", Kind::Garbled, "feature =1"},
        {"feature myname=\"no end", Kind::Garbled, "feature myname=\"no end"},
        {"feature myname=\"x\"y", Kind::Garbled, "feature myname=\"x\"y"},
        {"feature a=1\"", Kind::Garbled, "feature a=1\""},
        {"feature \"a\"=1", Kind::Garbled, "feature \"a\"=1"},
        {"pong", Kind::Garbled, "pong"},
        {"pong x1", Kind::Garbled, "pong x1"},
    };
    for (const LineCase& c : cases) {
        const TXboardLine parsed = ParseXboardLine(c.Line);
        EXPECT_EQ(parsed.Kind, c.Expected) << c.Line;
        EXPECT_EQ(parsed.Text, c.Text) << c.Line;
        EXPECT_EQ(parsed.Features, c.Features) << c.Line;
    }
}

TEST(XboardLine, BytesOfAnyKindAreReadWithoutHarm) {
    std::string noise;
    for (int i = 0; i < 256; ++i) noise += static_cast<char>(i);
    for (const std::string& line : {noise, "feature " + noise, "move " + noise, "feature a=\"" + noise,
                                    std::string("feature a=\0b", 12), std::string(100000, '"')}) {
        const TXboardLine parsed = ParseXboardLine(line);
        if (parsed.Kind == Kind::Move) {
            EXPECT_FALSE(parsed.Text.empty());
        }
        if (parsed.Kind == Kind::Feature) {
            EXPECT_FALSE(parsed.Features.empty());
        }
    }
}

// ---- stand-in engines ----

// Quoted for /bin/sh.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A shell engine in the xboard protocol that writes `features` (lines) when
// asked `protover`, and does `reply` (shell commands) when it is asked for
// a move: at `go`, or at an opponent's move out of force mode. When `log`
// is given it appends every line it is sent there.
std::string XboardStandInCommand(const std::vector<std::string>& features, const std::string& reply,
                                 const std::string& log = {}) {
    std::string announce = ":";
    if (!features.empty()) {
        announce = "printf '%s\\n'";
        for (const std::string& line : features) announce += " " + ShellQuoted(line);
    }
    const std::string record = log.empty() ? std::string() : "printf '%s\\n' \"$line\" >> " + ShellQuoted(log) + "; ";
    return "force=0; while read -r line; do " + record + "case \"$line\" in protover*) " + announce +
           ";; new) force=0;; force) force=1;; go) force=0; " + reply +
           ";; usermove*|[a-h][1-8][a-h][1-8]*) [ $force = 1 ] || { " + reply + "; };; quit) exit 0;; esac; done";
}

TEnginePlayer XboardStandIn(const std::string& name, const std::string& reply) {
    TEnginePlayer player{name, XboardStandInCommand({"feature setboard=1 usermove=1 sigint=0 sigterm=0 done=1"}, reply),
                         {}, std::nullopt};
    player.Protocol = TEngineProtocol::Xboard;
    return player;
}

TEnginePlayer ZelkorUci(const std::string& level) {
    return TEnginePlayer{level, ZELKOR_UCI_TOOL, {{"Level", level}}, 30};
}

struct XboardMatchTest : ::testing::Test {
    std::vector<TOpening> openings = MakeOpenings(5, 2);
};

// ---- what the engine is sent ----

struct SessionCase {
    const char* Name;
    std::vector<std::string> Features;  // its lines at `protover`
    int64_t ClockMs;
    int64_t IncrementMs;
    const char* Level;          // the `level` it is sent
    bool SetBoard = false;      // the opening as setboard FEN
    bool UserMove = false;      // moves as `usermove MOVE`
    bool Clocks = true;         // `time` and `otim`
    std::vector<std::string> Answers = {};  // to its features, in order
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.Name; }

class XboardSessionTest : public XboardMatchTest, public ::testing::WithParamInterface<SessionCase> {};

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The game with zelkor-uci as White: the stand-in, Black, is set up in
// force mode, told the opening and zelkor-uci's first move, and asked with
// `go`; it resigns. Everything it was sent is checked, in order.
TEST_P(XboardSessionTest, TheEngineHearsTheGameAsItAskedForIt) {
    const SessionCase& c = GetParam();
    const std::string log = ::testing::TempDir() + "ladder-xboard-heard-" + c.Name;
    std::remove(log.c_str());
    TEnginePlayer standIn{"stand-in", XboardStandInCommand(c.Features, "echo resign", log), {{"Hash", "16"}},
                          std::nullopt};
    standIn.Protocol = TEngineProtocol::Xboard;
    TMatchSettings settings;
    settings.ClockMs = c.ClockMs;
    settings.IncrementMs = c.IncrementMs;
    settings.Games = 2;
    settings.Jobs = 1;
    const TMatchResult result = PlayMatch(ZelkorUci("Beginner"), standIn, settings, openings);
    ASSERT_EQ(result.Games.size(), 2u);
    for (const TMatchGame& game : result.Games) {
        EXPECT_EQ(game.End, TMatchEnd::Resigned) << game.Reason;
        EXPECT_EQ(game.Reason, "resignation");
        EXPECT_EQ(game.FirstResult, 1);
    }

    // The first game's session: the opening, then zelkor-uci's move.
    const TOpening& opening = openings[0];
    ASSERT_EQ(opening.size() % 2, 0u) << "the test takes White to move after the opening";
    std::vector<std::string> moves;
    for (size_t at = 0, end = 0; end != std::string::npos; at = end + 1) {
        end = result.Games[0].Moves.find(' ', at);
        moves.push_back(result.Games[0].Moves.substr(at, end == std::string::npos ? end : end - at));
    }
    ASSERT_EQ(moves.size(), opening.size() + 1) << result.Games[0].Moves;
    const auto moveLine = [&](const std::string& move) { return (c.UserMove ? "usermove " : "") + move; };
    std::vector<std::string> expected{"xboard", "protover 2"};
    expected.insert(expected.end(), c.Answers.begin(), c.Answers.end());
    for (const char* line : {"option Hash=16", "new", "easy", "nopost", c.Level, "force"}) expected.emplace_back(line);
    if (c.SetBoard) {
        TReferee referee;
        for (const engine::EngineMove& move : opening) ASSERT_TRUE(referee.Play(move));
        expected.push_back("setboard " + referee.Fen());
    } else {
        for (const engine::EngineMove& move : opening) expected.push_back(moveLine(MoveText(move)));
    }
    expected.push_back(moveLine(moves.back()));
    if (c.Clocks) expected.push_back("time " + std::to_string(c.ClockMs / 10));  // none of its time used yet
    const std::vector<std::string> heard = ReadLines(log);
    size_t end = 1;
    while (end < heard.size() && heard[end] != "xboard") ++end;  // the second game's session starts
    std::vector<std::string> first(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(end));
    ASSERT_GE(first.size(), expected.size() + 1);
    if (c.Clocks) {
        EXPECT_EQ(first[expected.size()].rfind("otim ", 0), 0u) << first[expected.size()];
        expected.push_back(first[expected.size()]);
    }
    expected.push_back("go");
    first.resize(std::min(first.size(), expected.size()));
    EXPECT_EQ(first, expected);
    std::remove(log.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Features, XboardSessionTest,
    ::testing::Values(
        SessionCase{"SetboardAndUsermove",
                    {"feature setboard=1 usermove=1 san=1 myname=\"stand in\" sigint=0", "feature done=1"},
                    10000, 250, "level 0 0:10 0.25", true, true, true,
                    {"accepted setboard", "accepted usermove", "rejected san", "accepted myname", "accepted sigint",
                     "accepted done"}},
        // As fairymax: done=0 first, then more features, then done=1.
        SessionCase{"MovesFromTheStart",
                    {"tellics say stand-in", "feature done=0", "feature setboard=0 ping=1 san=0", "feature done=1"},
                    61000, 2000, "level 0 1:01 2", false, false, true,
                    {"accepted done", "accepted setboard", "accepted ping", "accepted san", "accepted done"}},
        SessionCase{"NoClocks", {"feature time=0 usermove=1 done=1"}, 5000, 0, "level 0 0:05 0", false, true, false,
                    {"accepted time", "accepted usermove", "accepted done"}},
        // Garbled features are passed over; the rest still count.
        SessionCase{"GarbledFeatures",
                    {"feature myname=\"no end", "feature setboard", "feature usermove=1", "feature done=1"}, 3000, 1500,
                    "level 0 0:03 1.5", false, true, true, {"accepted usermove", "accepted done"}},
        // An engine of the first version sends no features: after two
        // seconds it is sent the game with the defaults.
        SessionCase{"FirstVersion", {}, 90000, 0, "level 0 1:30 0", false, false, true}),
    [](const ::testing::TestParamInfo<SessionCase>& p) { return std::string(p.param.Name); });

// ---- what the engine does wrong ----

struct XboardFault {
    const char* Name;
    const char* Reply;  // shell commands, when asked for a move
    TMatchEnd End;
    const char* Reason;
};

void PrintTo(const XboardFault& c, std::ostream* os) { *os << c.Name; }

class XboardFaultTest : public XboardMatchTest, public ::testing::WithParamInterface<XboardFault> {};

// Whatever the stand-in does costs it the game, with either colour.
TEST_P(XboardFaultTest, CostsTheGame) {
    const XboardFault& c = GetParam();
    TMatchSettings settings;
    settings.ClockMs = 3000;
    settings.Games = 2;
    settings.Jobs = 2;
    settings.HangGraceMs = 300;
    const TMatchResult result =
        PlayMatch(ZelkorUci("Beginner"), XboardStandIn("stand-in", c.Reply), settings, openings);
    EXPECT_EQ(result.Tally.Wins, 2);
    ASSERT_EQ(result.Games.size(), 2u);
    for (const TMatchGame& game : result.Games) {
        EXPECT_EQ(game.End, c.End) << game.Reason;
        EXPECT_EQ(game.Reason, c.Reason);
    }
    EXPECT_EQ(result.Sides[0].TimeLosses + result.Sides[0].IllegalMoves, 0);
}

INSTANTIATE_TEST_SUITE_P(
    StandIns, XboardFaultTest,
    ::testing::Values(
        XboardFault{"Resigns", "echo resign", TMatchEnd::Resigned, "resignation"},
        // Thinking output, comments, messages and a result claim pass; the
        // resignation counts.
        XboardFault{"ResignsAfterNoise",
                    "echo '9 156 1084 48000 Nf3 Nc6'; echo '# thinking'; echo 'telluser hello'; "
                    "echo 'tellusererror oops'; echo '1/2-1/2 {Draw claimed}'; echo resign",
                    TMatchEnd::Resigned, "resignation"},
        XboardFault{"RefusesAMove", "echo 'Illegal move: e2e4'", TMatchEnd::EngineFailed,
                    "stand-in refused a move (Illegal move: e2e4)"},
        XboardFault{"WritesAGarbledMove", "echo move", TMatchEnd::EngineFailed, "stand-in garbled line (move)"},
        XboardFault{"PlaysAMoveTheBoardRefuses", "echo 'move a1a1'", TMatchEnd::IllegalMove, "illegal move a1a1"},
        XboardFault{"PlaysAGarbledMove", "echo 'move e9e4x'", TMatchEnd::IllegalMove, "illegal move e9e4x"},
        // A result claim is not a move: it then loses on time.
        XboardFault{"ClaimsAWinAndStops", "echo '0-1 {Black mates}'", TMatchEnd::Time, "time (no answer)"},
        XboardFault{"IsSilent", ":", TMatchEnd::Time, "time (no answer)"},
        XboardFault{"Ends", "exit 0", TMatchEnd::EngineFailed, "stand-in ended"}),
    [](const ::testing::TestParamInfo<XboardFault>& p) { return std::string(p.param.Name); });

// ---- starting ----

TEST(XboardStart, AnEngineThatEndsOrNeverFinishesItsFeaturesIsNamed) {
    struct Case {
        const char* Command;
        const char* Message;
    };
    const std::vector<Case> cases{
        {"exit 3", "mute (exit 3) ended before it was asked to play"},
        {"read -r a; read -r b; echo 'feature done=0'; sleep 60", "sent feature done=0 but never done=1"},
    };
    for (const Case& c : cases) {
        try {
            TXboardSide side("mute", c.Command, {}, std::chrono::milliseconds(300));
            ADD_FAILURE() << c.Command << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
}

// Its answer, waiting as long as a loaded machine may need.
TEngineReply AnswerOf(TEngineSide& side) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        TEngineReply reply = side.Hear();
        if (reply.Kind != TEngineReply::TKind::Nothing || side.Ended() || std::chrono::steady_clock::now() > until)
            return reply;
        pollfd fd{side.OutputFd(), POLLIN, 0};
        poll(&fd, 1, 100);
    }
}

TEST(XboardStart, GarbledLinesAtTheStartLeaveTheEnginePlayable) {
    const std::string command = XboardStandInCommand(
        {"\x01\xff garbage", "feature setboard", "feature myname=\"open", "feature =", "move", "feature done=1"},
        "echo 'move e7e5'");
    TXboardSide side("stand-in", command, {}, std::chrono::seconds(60));
    const std::vector<std::string> moves{"e2e4"};
    TMoveRequest request;
    request.Moves = moves;
    request.White = false;
    request.OwnMs = request.OpponentMs = request.ClockMs = 60000;
    side.Ask(request);
    const TEngineReply reply = AnswerOf(side);
    EXPECT_EQ(reply.Kind, TEngineReply::TKind::Move);
    EXPECT_EQ(reply.Text, "e7e5");
}

// ---- whole games ----

// An xboard engine in the shell that passes each position to a zelkor-uci
// of its own (at depth 1) and plays its move: it follows the game as the
// ladder tells it, by setboard or by the moves, in force mode or not.
std::string RelayCommand(const std::string& features) {
    return "uci=" + ShellQuoted(ZELKOR_UCI_TOOL) + R"(
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/in" "$dir/out" || exit 1
"$uci" <"$dir/in" >"$dir/out" &
exec 3>"$dir/in" 4<"$dir/out"
start=startpos; moves=; force=0
think() {
  if [ -n "$moves" ]; then echo "position $start moves$moves" >&3; else echo "position $start" >&3; fi
  echo "go depth 1" >&3
  while read -r reply <&4; do
    case "$reply" in bestmove*) set -- $reply; moves="$moves $2"; echo "move $2"; return;; esac
  done
  exit 1
}
while read -r line; do
  case "$line" in
    protover*) echo )" + ShellQuoted("feature " + features + " done=1") + R"(;;
    new) start=startpos; moves=; force=0;;
    force) force=1;;
    go) force=0; think;;
    "setboard "*) start="fen ${line#setboard }"; moves=;;
    "usermove "*) moves="$moves ${line#usermove }"; [ $force = 1 ] || think;;
    [a-h][1-8][a-h][1-8]*) moves="$moves $line"; [ $force = 1 ] || think;;
    quit) echo quit >&3; exit 0;;
  esac
done)";
}

class XboardGamesTest : public XboardMatchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(XboardGamesTest, ZelkorUciPlaysWholeGamesAgainstAnXboardEngine) {
    TEnginePlayer relay{"relay", RelayCommand(GetParam()), {}, std::nullopt};
    relay.Protocol = TEngineProtocol::Xboard;
    TMatchSettings settings;
    settings.ClockMs = 60000;
    settings.IncrementMs = 100;
    settings.Games = 2;
    settings.Jobs = 2;
    const TMatchResult result = PlayMatch(ZelkorUci("Easy"), relay, settings, openings);
    ASSERT_EQ(result.Games.size(), 2u);
    for (const TMatchGame& game : result.Games) {
        EXPECT_EQ(game.End, TMatchEnd::Board) << game.Reason << ": " << game.Moves;
        EXPECT_GT(game.Plies, static_cast<int>(openings[0].size()) + 4) << game.Moves;
    }
    for (const TSideFigures& side : result.Sides) {
        EXPECT_EQ(side.TimeLosses, 0);
        EXPECT_EQ(side.IllegalMoves, 0);
        EXPECT_FALSE(side.MoveMs.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Relay, XboardGamesTest,
                         ::testing::Values("setboard=1 usermove=1", "setboard=0 usermove=0"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.index == 0 ? "BySetboardAndUsermove" : "ByMovesFromTheStart");
                         });

} // namespace
} // namespace zelkor::ladder
