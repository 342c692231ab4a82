#pragma once
// A game in and out as text: the game on the board written as PGN, and a
// FEN or PGN read to be played on from its last position.

#include <string>
#include <string_view>

#include "chess/rules/ChessBoard.h"
#include "chess/notation/Pgn.h"
#include "game/logic/Records.h"

namespace zelkor::game {

// The game on the board, from where its moves begin, as PGN: the seven
// tags (the player and the computer at its level named as White and
// Black, `date` as "YYYY.MM.DD"), "ECO" and "Opening" when the openings'
// names give the game one, the moves and the result ("*" while the game
// goes on).
std::string GameAsPgn(const TChessBoard& board, const TSceneState& state, std::string_view date);
// The same game, before it is written.
TPgnGame GameOnBoard(const TChessBoard& board, const TSceneState& state, std::string_view date);
// ... from the board's moves and position as taken from it (so that the
// game can be written away from the board's thread).
TPgnGame GameOfMoves(const std::vector<TPlayedMove>& played, const TBoardState& current, const TSceneState& state,
                     std::string_view date);
// The board's game from where its moves begin: its start and the moves
// the board and the move generator agree on (all of them, unless the two
// disagree), without tags.
TPgnGame PlayedGame(const std::vector<TPlayedMove>& played, const TBoardState& current);
// The computer's name in a game's record at the options' level:
// "Zelkor Chess (Medium)", "Zelkor Chess (depth 5)".
std::string ComputerName(const TSceneState& state);

// The move from `from` to `to` in the board's position in SAN ("Nf3",
// "exd6", "e8=Q+"), `promotion` being the promoted piece's letter or a
// blank; empty when the move is not legal there.
std::string SanOfBoardMove(const TChessBoard& board, Square from, Square to, char promotion);

// Today's date (universal time) as PGN writes it.
std::string TodayForPgn();

// A FEN or a PGN game whose last position has a move to play. False, with
// a short reason, when the text is neither or the game is over there.
bool ReadGameToPlayOn(std::string_view text, TPgnGame& game, std::string& error);

} // namespace zelkor::game
