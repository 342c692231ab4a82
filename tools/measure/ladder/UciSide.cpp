/*
 * Drives a UCI engine through a TEngineProcess. The constructor does the handshake and applies
 * settings. Ask sends the whole game as a position plus the clocks, and Hear scans the queued
 * output for the bestmove answer.
 */
#include "tools/measure/ladder/UciSide.h"

#include <stdexcept>

namespace zelkor::ladder {

TUciSide::TUciSide(const std::string& name, const std::string& command, const TEngineSettings& options,
                   std::chrono::milliseconds limit)
    : process_(command) {
    process_.Send("uci");
    if (!process_.WaitFor("uciok", limit))
        throw std::runtime_error(name + " (" + command + ") did not answer uci with uciok");
    // Options go after uciok and before isready, so readyok confirms they were taken in.
    for (const auto& [option, value] : options) process_.Send("setoption name " + option + " value " + value);
    process_.Send("ucinewgame");
    process_.Send("isready");
    if (!process_.WaitFor("readyok", limit)) throw std::runtime_error(name + " did not answer isready with readyok");
}

void TUciSide::Ask(const TMoveRequest& request) {
    std::string position = "position startpos";
    if (!request.Moves.empty()) position += " moves";
    for (const std::string& move : request.Moves) position += " " + move;
    process_.Send(position);
    // Negative clock values are sent as 0.
    const auto ms = [](int64_t v) { return std::to_string(v < 0 ? 0 : v); };
    const std::string white = ms(request.White ? request.OwnMs : request.OpponentMs);
    const std::string black = ms(request.White ? request.OpponentMs : request.OwnMs);
    const std::string inc = ms(request.IncrementMs);
    process_.Send("go wtime " + white + " btime " + black + " winc " + inc + " binc " + inc);
}

TEngineReply TUciSide::Hear() {
    while (std::optional<std::string> line = process_.TakeLine()) {
        if (line->rfind("bestmove ", 0) != 0) continue;
        // Keeps only the word after "bestmove ", so a trailing ponder move is dropped. With no
        // further space, find gives npos and substr takes the rest of the line.
        return {TEngineReply::TKind::Move, line->substr(9, line->find(' ', 9) - 9)};
    }
    // Lines other than bestmove are consumed and dropped; with none queued the reply is
    // default-constructed.
    return {};
}

} // namespace zelkor::ladder
