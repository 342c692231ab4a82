#include "tools/measure/ladder/XboardSide.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "tools/measure/ladder/XboardLine.h"

namespace zelkor::ladder {

namespace {

// How long an engine that sends no features (or no done=1 after a done=0)
// is given before it is taken for one of the first version.
constexpr std::chrono::milliseconds kFeatureWait{2000};

// The time control of `level`: minutes:seconds, and the increment in
// seconds (with a fraction only when it has one).
std::string XboardLevel(int64_t clockMs, int64_t incrementMs) {
    const int64_t seconds = std::max<int64_t>(1, (clockMs + 500) / 1000);
    const int64_t secondsPart = seconds % 60;
    std::string level = "level 0 " + std::to_string(seconds / 60) + ":" + (secondsPart < 10 ? "0" : "") +
                        std::to_string(secondsPart) + " ";
    const int64_t increment = std::max<int64_t>(0, incrementMs);
    level += std::to_string(increment / 1000);
    if (increment % 1000 != 0) {
        std::string fraction = std::to_string(1000 + increment % 1000).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        level += "." + fraction;
    }
    return level;
}

// A line of the engine's for a reason text: cut short.
std::string Shortened(const std::string& text) { return text.size() > 60 ? text.substr(0, 60) + "..." : text; }

} // namespace

TXboardSide::TXboardSide(const std::string& name, const std::string& command, const TEngineSettings& options,
                         std::chrono::milliseconds limit)
    : process_(command) {
    process_.Send("xboard");
    process_.Send("protover 2");
    auto until = std::chrono::steady_clock::now() + kFeatureWait;
    bool extended = false;  // it sent done=0: it needs longer
    for (bool done = false; !done;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            if (extended) throw std::runtime_error(name + " (" + command + ") sent feature done=0 but never done=1");
            break;  // no done=1: an engine of the first version
        }
        const std::optional<std::string> line = process_.NextLine(left);
        if (!line) {
            if (process_.Ended())
                throw std::runtime_error(name + " (" + command + ") ended before it was asked to play");
            continue;
        }
        const TXboardLine parsed = ParseXboardLine(*line);
        if (parsed.Kind != TXboardLine::TKind::Feature) continue;
        for (const auto& [feature, value] : parsed.Features) {
            Answer(feature, value);
            if (feature == "done" && value == "1") done = true;
            if (feature == "done" && value == "0" && !extended) {
                extended = true;
                until = std::chrono::steady_clock::now() + limit;
            }
        }
    }
    for (const auto& [option, value] : options) process_.Send("option " + option + "=" + value);
}

void TXboardSide::Answer(const std::string& feature, const std::string& value) {
    if (feature == "san" && value != "0") {
        process_.Send("rejected san");  // moves go in coordinates
        return;
    }
    if (feature == "setboard") setBoard_ = value == "1";
    if (feature == "usermove") userMove_ = value == "1";
    if (feature == "time") clocks_ = value != "0";
    process_.Send("accepted " + feature);
}

void TXboardSide::SendMove(const std::string& move) { process_.Send(userMove_ ? "usermove " + move : move); }

void TXboardSide::SendClocks(const TMoveRequest& request) {
    if (!clocks_) return;
    const auto centiseconds = [](int64_t ms) { return std::to_string(ms < 0 ? 0 : ms / 10); };
    process_.Send("time " + centiseconds(request.OwnMs));
    process_.Send("otim " + centiseconds(request.OpponentMs));
}

void TXboardSide::Ask(const TMoveRequest& request) {
    if (!setUp_) {
        process_.Send("new");
        process_.Send("easy");
        process_.Send("nopost");
        process_.Send(XboardLevel(request.ClockMs, request.IncrementMs));
        process_.Send("force");
        if (setBoard_ && request.OpeningPlies > 0 && !request.OpeningFen.empty()) {
            process_.Send("setboard " + request.OpeningFen);
            known_ = static_cast<size_t>(request.OpeningPlies);
        }
        setUp_ = true;
    }
    const size_t total = request.Moves.size();
    if (playing_ && total == known_ + 1) {
        // The usual turn: its opponent's move, to be answered.
        SendClocks(request);
        SendMove(request.Moves[known_]);
    } else {
        // The first turn (or the game out of step): the moves in force
        // mode, then `go` for the side to move.
        if (playing_) process_.Send("force");
        for (size_t i = known_; i < total; ++i) SendMove(request.Moves[i]);
        SendClocks(request);
        process_.Send("go");
        playing_ = true;
    }
    known_ = total;
}

TEngineReply TXboardSide::Hear() {
    while (std::optional<std::string> line = process_.TakeLine()) {
        const TXboardLine parsed = ParseXboardLine(*line);
        switch (parsed.Kind) {
        case TXboardLine::TKind::Move:
            ++known_;
            return {TEngineReply::TKind::Move, parsed.Text};
        case TXboardLine::TKind::Resign:
            return {TEngineReply::TKind::Resigned, {}};
        case TXboardLine::TKind::Refused:
            return {TEngineReply::TKind::Failed, "refused a move (" + Shortened(parsed.Text) + ")"};
        case TXboardLine::TKind::Garbled:
            return {TEngineReply::TKind::Failed, "garbled line (" + Shortened(parsed.Text) + ")"};
        default:
            break;  // result claims, thinking, comments, messages
        }
    }
    return {};
}

} // namespace zelkor::ladder
