/*
 * Converts between the board's game and text. For output, the board state becomes a FEN start and
 * the played moves are replayed through the move generator to fill a PGN game; GameOfMoves then
 * adds the tags, any opening name and the result. GameAsPgn calls GameOnBoard, which calls
 * GameOfMoves, which calls PlayedGame, so a game is always replayed before it is tagged. For
 * input, ReadGameToPlayOn accepts a FEN or PGN only when its last position still has a legal move.
 */
#include "game/logic/GameText.h"

#include <chrono>
#include <cstdio>

#include "chess/core/EngineSquares.h"
#include "chess/notation/GamePosition.h"
#include "chess/notation/San.h"

namespace zelkor::game {

namespace {

FenPosition FenOfState(const TBoardState& state) {
    FenPosition p;
    // The first cell is left out, so the placement holds the cells from index 1 onward.
    p.Placement.assign(state.Cells.begin() + 1, state.Cells.end());
    p.WhiteToMove = state.WhiteToMove;
    p.Castling = state.Castling;
    p.EnPassant = state.EnPassant;
    // The record's current move number becomes the FEN full-move counter.
    p.FullMoveNumber = state.CurrentMove;
    return p;
}

std::string ResultOf(const TSceneState& state) {
    // Any state other than GameOver writes "*", whatever Winner holds.
    if (state.State != GameState::GameOver) return "*";
    if (state.Winner == 1) return "1-0";
    if (state.Winner == -1) return "0-1";
    // At game over, a Winner other than 1 or -1 (for example 0) is written as a draw.
    return "1/2-1/2";
}

} // namespace

std::string ComputerName(const TSceneState& state) {
    // Difficulties with a named level show that name. Any other difficulty shows the record's
    // engine depth, so depth 5 gives "Zelkor Chess (depth 5)".
    if (const std::optional<Level> level = DifficultyLevel(state.Options.Difficulty))
        return "Zelkor Chess (" + std::string(LevelInfo(*level).Name) + ")";
    return "Zelkor Chess (depth " + std::to_string(state.Record.EngineDepth) + ")";
}

std::string SanOfBoardMove(const TChessBoard& board, Square from, Square to, char promotion) {
    // The position is rebuilt from the board's current state on each call, so check marks and
    // disambiguation match the board as it stands.
    const TGamePosition position(FenOfState(board.State()));
    const engine::EngineMove* move = position.FindLegal(EngineSquare(from), EngineSquare(to), PromotionCode(promotion));
    return move ? SanOfMove(position, *move) : std::string{};
}

std::string GameAsPgn(const TChessBoard& board, const TSceneState& state, std::string_view date) {
    return WritePgn(GameOnBoard(board, state, date));
}

TPgnGame GameOnBoard(const TChessBoard& board, const TSceneState& state, std::string_view date) {
    return GameOfMoves(board.MovesPlayed(), board.State(), state, date);
}

TPgnGame PlayedGame(const std::vector<TPlayedMove>& played, const TBoardState& current) {
    TPgnGame game;
    // The start is the position before the first played move. With no moves it is the current
    // state, so an empty game is just that position.
    game.Start = FenOfState(played.empty() ? current : played.front().Before);
    TGamePosition position(game.Start);
    for (const TPlayedMove& move : played) {
        const engine::EngineMove* legal =
            position.FindLegal(EngineSquare(move.From), EngineSquare(move.To), PromotionCode(move.Promotion));
        // The board and the generator agree on every move; a move they do
        // not agree on ends the record there rather than writing a wrong one.
        if (!legal) break;
        const engine::EngineMove found = *legal;  // Play lists the next position's moves
        // A move the position refuses to play also ends the record, keeping the moves before it.
        if (!position.Play(found)) break;
        game.Moves.push_back(found);
    }
    return game;
}

TPgnGame GameOfMoves(const std::vector<TPlayedMove>& played, const TBoardState& current, const TSceneState& state,
                     std::string_view date) {
    TPgnGame game = PlayedGame(played, current);
    // The player's side from the options decides which colour's tag reads "Player".
    const bool playerWhite = IsWhite(SideOfSign(PlayerSide(state.Options)));
    game.SetTag("Event", "Zelkor Chess game");
    game.SetTag("Site", "Zelkor Chess");
    game.SetTag("Date", std::string(date));
    game.SetTag("Round", "-");
    game.SetTag("White", playerWhite ? "Player" : ComputerName(state));
    game.SetTag("Black", playerWhite ? ComputerName(state) : "Player");
    // Worked out from the moves themselves, not taken from the status bar:
    // the game may be written on another thread, from moves taken earlier.
    if (state.Openings) {
        // The opening is named from the start and the moves that actually replayed, not from every
        // move played.
        const TOpeningName opening = NameOfGame(*state.Openings, game.Start, game.Moves);
        if (opening.Known()) {
            game.SetTag("ECO", opening.Eco);
            game.SetTag("Opening", opening.Name);
        }
    }
    game.Result = ResultOf(state);
    return game;
}

std::string TodayForPgn() {
    // The date on universal time: the same on every system, without a time zone.
    using namespace std::chrono;
    // The clock is floored to whole days since the epoch before it is split into year, month and
    // day.
    const year_month_day today{floor<days>(system_clock::now())};
    char text[16];
    // Widths pad the year to four digits and the month and day to two, so month 3 and day 7 end in
    // ".03.07".
    std::snprintf(text, sizeof text, "%04d.%02u.%02u", int(today.year()), unsigned(today.month()), unsigned(today.day()));
    return text;
}

bool ReadGameToPlayOn(std::string_view text, TPgnGame& game, std::string& error) {
    TPgnGame read;
    if (!ReadFenOrPgn(text, read, error)) return false;
    // The check is made on the position after all of the read moves.
    TGamePosition end(read.EndPosition());
    if (end.LegalMoves().empty()) {
        // With no legal move, being in check tells mate apart from a position with no move.
        error = end.InCheck() ? "the side to move is mated" : "the side to move has no move";
        return false;
    }
    // The caller's game is replaced only on success; on every failure it is left as it was.
    game = std::move(read);
    return true;
}

} // namespace zelkor::game
