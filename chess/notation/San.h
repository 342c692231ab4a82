#pragma once
// Standard algebraic notation: "e4", "Nbd7", "exd6", "O-O-O", "e8=Q+",
// "Qh4#", written and read in a position.

#include <optional>
#include <string>
#include <string_view>

#include "chess/notation/GamePosition.h"

namespace zelkor {

// The move in SAN, with "+" for check and "#" for mate; empty when it is
// not a legal move of the position.
std::string SanOfMove(const TGamePosition& position, engine::EngineMove move);

// The legal move that `san` names. Accepted beside the strict form: a
// trailing "+", "#", "!" or "?" in any number, "0-0" and "0-0-0", a
// promotion without "=", and a capture without "x". Refused, with the
// reason in `error`, when no legal move or more than one fits.
std::optional<engine::EngineMove> MoveOfSan(const TGamePosition& position, std::string_view san, std::string& error);

} // namespace zelkor
