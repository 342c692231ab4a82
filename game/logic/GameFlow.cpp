#include "game/logic/GameFlow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chess/core/EngineSquares.h"
#include "chess/notation/Fen.h"
#include "chess/notation/GamePosition.h"
#include "chess/rules/BoardAndEngine.h"
#include "game/logic/GameText.h"

namespace zelkor::game {

namespace {

Square ToSquare(int n) { return n >= 1 && n <= 64 ? static_cast<Square>(n) : Square::None; }

} // namespace

TGameFlow::TGameFlow(TSceneState& state, TChessBoard& board, TWindowTimer& clock)
    : s_(state), board_(board), clock_(clock) {
    clock_.OnTimer = [this](TObject*) { Timer1Timer(); };
}

void TGameFlow::AttachBoardEvents() {
    board_.OnLegalMove = [this](TObject*, Square a, Square b) { ChessBoard1LegalMove(a, b); };
    board_.OnPromotion = [this](TObject*, Square a, Square b, char& piece) { ChessBoard1Promotion(a, b, piece); };
    board_.OnMate = [this](TObject*, Square, Square) { ChessBoard1Mate(); };
    board_.OnStaleMate = [this](TObject*, Square, Square) { ChessBoard1StaleMate(); };
    board_.OnNoMatingMaterial = [this](TObject*) { ChessBoard1NoMatingMaterial(); };
    board_.OnThreefoldPosition = [this](TObject*) { ChessBoard1ThreefoldPosition(); };
    board_.OnFiftyMoves = [this](TObject*) { ChessBoard1FiftyMoves(); };
    board_.OnHint = [this](TObject*, Square a, Square b, char promotion) { ChessBoard1Hint(a, b, promotion); };
    board_.OnDraw = [this](TObject*) { ChessBoard1Draw(); };
    board_.OnCapture = [this](TObject*, Square, Square, char) { ChessBoard1Capture(); };
    board_.OnCheck = [this](TObject*, Square, Square) { ChessBoard1Check(); };
    // The rook comes with the rest of the board when the king arrives.
    board_.OnCastle = [](TObject*, Square, Square) {};
}

void TGameFlow::DetachBoardEvents() {
    board_.OnLegalMove = nullptr;
    board_.OnPromotion = nullptr;
    board_.OnMate = nullptr;
    board_.OnStaleMate = nullptr;
    board_.OnNoMatingMaterial = nullptr;
    board_.OnThreefoldPosition = nullptr;
    board_.OnFiftyMoves = nullptr;
    board_.OnHint = nullptr;
    board_.OnDraw = nullptr;
    board_.OnCapture = nullptr;
    board_.OnCheck = nullptr;
    board_.OnCastle = nullptr;
}

void TGameFlow::PlaySound(SoundCue cue) {
    if (OnPlaySound) OnPlaySound(cue);
}

TScreenPoint TGameFlow::BoardOffset() const { return game::BoardOffset(s_.Record, s_.Options.Location); }

TScreenPoint TGameFlow::CenterOf(int square) const { return SquareCenter(ToSquare(square), BoardOffset()); }

// ---- The logic tick ----

void TGameFlow::TimerProcess() {
    NameMovesPlayed();
    Coach.Tick();
    if (s_.NoticeTicks > 0 && --s_.NoticeTicks == 0) s_.Notice.clear();
    AdvanceRing();
    AdvancePulse();
    if (s_.Screen == ScreenMode::Game) DecayZoom();
    if (s_.Move.Animating && GlideStep()) Arrive();
}

void TGameFlow::AdvanceRing() {
    s_.TitleAngle += s_.TitleStep;
    constexpr double kPi = 3.14159265358979323846;
    if (s_.TitleAngle < kPi) {
        s_.TitleStep = 0.01;
        s_.TitleAngle = kPi;
    }
    if (s_.TitleAngle > 2 * kPi) {
        s_.TitleStep = -0.01;
        s_.TitleAngle = 2 * kPi;
    }
    const double radius = s_.TitleAngle / 3 * 80;
    for (size_t i = 0; i < 12; ++i) {
        const double a = double(i) * 0.523 + s_.TitleAngle;
        s_.RingX[i] = RoundToEven(std::sin(a) * radius) + 222;
        s_.RingY[i] = RoundToEven(std::cos(a) * radius) + 419;
    }
}

void TGameFlow::AdvancePulse() {
    s_.Pulse += s_.PulseStep;
    if (s_.Pulse > 50) s_.PulseStep = -1;
    if (s_.Pulse <= 1) s_.PulseStep = 1;
}

void TGameFlow::DecayZoom() {
    if (s_.PreviewZoom > 1.0)
        s_.PreviewZoom -= 0.01 * s_.PreviewZoom * s_.PreviewZoom * s_.PreviewZoom;
    else
        s_.PreviewZoom = 1.0;
}

bool TGameFlow::GlideStep() {
    TMoveAnimation& m = s_.Move;
    m.PosX += TMoveAnimation::Speed * m.StepX;
    m.PosY += TMoveAnimation::Speed * m.StepY;
    m.DrawX = RoundToEven(m.PosX);
    m.DrawY = RoundToEven(m.PosY);
    if (s_.Options.ClassicBoard != ClassicStyle::Hidden) return true;  // the flat board shows no glide
    return std::abs(m.DrawX - m.ToX) <= TMoveAnimation::Speed && std::abs(m.DrawY - m.ToY) <= TMoveAnimation::Speed;
}

void TGameFlow::Arrive() {
    TGameRecord& r = s_.Record;
    s_.Move.Animating = false;
    // The clocks run again, unless this move ended the game (the engine's
    // last move glides in under the end-of-game window).
    if (s_.State != GameState::GameOver) clock_.SetEnabled(true);
    PlaySound(SoundCue::Piece);
    const int to = s_.TargetSquare;
    r.Put(to, s_.MovingPiece);
    if (r.SideToMove != PlayerSide(s_.Options)) {
        // The board played the engine's move before its glide began.
        FollowBoard();
    } else if (IsKind(s_.MovingPiece, PieceKind::Pawn) && (RankOf(ToSquare(to)) == 8 || RankOf(ToSquare(to)) == 1)) {
        s_.State = GameState::ChoosePromotion;
    }
    if (s_.State == GameState::GameOver || s_.State == GameState::ChoosePromotion) return;
    PassTurn();
}

void TGameFlow::PassTurn() {
    TGameRecord& r = s_.Record;
    if (r.SideToMove == PlayerSide(s_.Options)) {
        s_.State = GameState::ComputerThinking;
        // The coach looks at the move before the computer may answer it.
        const bool coach = s_.Options.Coach == OnOff::On;
        if (coach) HoldEngine(true);
        // The board's events for this move arrive now, while SideToMove is
        // still the player's; the engine starts when it returns.
        board_.PlayMove(ToSquare(s_.MoveFromSquare), ToSquare(s_.TargetSquare));
        FollowBoard();
        r.SideToMove = int8_t(-r.SideToMove);
        if (coach) CheckPlayerMove();
        return;
    }
    s_.State = GameState::YourMove;
    NoteTurnClocks();
    r.SideToMove = int8_t(-r.SideToMove);
}

// ---- The coach ----

void TGameFlow::HoldEngine(bool hold) {
    // The computer's side: the one the player did not take when the reply
    // was held (the army may be changed in the options meanwhile).
    if (hold) heldWhite_ = !IsWhite(SideOfSign(PlayerSide(s_.Options)));
    coachHolds_ = hold;
    if (heldWhite_)
        board_.SetComputerPlaysWhite(!hold);
    else
        board_.SetComputerPlaysBlack(!hold);
}

void TGameFlow::CheckPlayerMove() {
    // A move that ended the game has no reply to hold.
    if (s_.State != GameState::ComputerThinking) return HoldEngine(false);
    const std::vector<TPlayedMove> played = board_.MovesPlayed();
    TPgnGame game = PlayedGame(played, board_.State());
    // The move is checked only when the board and the move generator agree
    // on the whole game up to it.
    if (game.Moves.empty() || game.Moves.size() != played.size()) return HoldEngine(false);
    const engine::EngineMove move = game.Moves.back();
    game.Moves.pop_back();
    Coach.Start(std::move(game.Start), std::move(game.Moves), move,
                [this](std::optional<review::TMoveCheck> check) { CoachChecked(std::move(check)); });
}

void TGameFlow::CoachChecked(std::optional<review::TMoveCheck> check) {
    if (!coachHolds_ || s_.State != GameState::ComputerThinking) return;
    if (check && check->Marked == review::Mark::Blunder) {
        s_.CoachText = CoachBlunderText(*check);
        return;  // the computer waits for the player's word
    }
    HoldEngine(false);
}

void TGameFlow::PlayOn() {
    if (!coachHolds_ || s_.CoachText.empty()) return;
    s_.CoachText.clear();
    HoldEngine(false);
}

void TGameFlow::PauseCoach() { Coach.Stop(); }

void TGameFlow::DropCoach() {
    Coach.Stop();
    s_.CoachText.clear();
    coachHolds_ = false;
}

void TGameFlow::NoteTurnClocks() {
    const TGameRecord& r = s_.Record;
    const int ply = board_.TakeBackCount();
    auto& turns = s_.TurnClocks;
    while (!turns.empty() && turns.back().Ply >= ply) turns.pop_back();
    turns.push_back({ply, r.WhiteSeconds, r.BlackSeconds});
}

bool TGameFlow::TakeBack() {
    if (s_.Screen != ScreenMode::Game) return false;
    // The coach's check and its word are of the move taken back; the
    // computer plays its side again once the player is to move.
    const bool held = coachHolds_;
    DropCoach();
    const int player = PlayerSide(s_.Options);
    const bool playerIsWhite = IsWhite(SideOfSign(player));
    // A move of the player's that the board has not been given yet.
    const bool pending = s_.State == GameState::ChoosePromotion ||
                         (s_.State == GameState::YourMove && s_.Move.Animating);
    int count = 0;
    if (!pending) {
        // Back over the engine's moves to the player's last one, and that one.
        const std::vector<TPlayedMove> moves = board_.MovesPlayed();
        bool found = false;
        for (size_t i = moves.size(); i-- > 0 && !found;) {
            ++count;
            found = moves[i].Before.WhiteToMove == playerIsWhite;
        }
        if (!found || !board_.TakeBack(count)) {
            if (held) HoldEngine(false);
            return false;
        }
    }
    TGameRecord& r = s_.Record;
    const bool wasOver = s_.State == GameState::GameOver;
    s_.Move.Animating = false;
    FollowBoard();  // and the check mark
    MarkLastMove();
    r.SideToMove = int8_t(player);
    s_.State = GameState::YourMove;
    s_.SelectedSquare = 0;
    s_.SelectedPiece = 0;
    s_.HoverPromotion = 0;
    ClearHint();
    // The end-of-game window goes with the end it announced.
    if (wasOver && s_.Window == OpenWindow::GameMenu) s_.Window = OpenWindow::NoWindow;

    const int ply = board_.TakeBackCount();
    auto& turns = s_.TurnClocks;
    while (!turns.empty() && turns.back().Ply > ply) turns.pop_back();
    if (!turns.empty() && turns.back().Ply == ply) {
        r.WhiteSeconds = turns.back().WhiteSeconds;
        r.BlackSeconds = turns.back().BlackSeconds;
    }
    if (held) HoldEngine(false);
    clock_.SetEnabled(true);
    Changed();
    return true;
}

void TGameFlow::FollowBoard() {
    NameMovesPlayed();
    for (int square = 1; square <= 64; ++square)
        s_.Record.Put(square, PieceCodeOfLetter(board_.PieceAt(ToSquare(square))));
    MarkCheck();
}

void TGameFlow::MarkLastMove() {
    const std::vector<TPlayedMove> moves = board_.MovesPlayed();
    s_.LastMoveFrom = moves.empty() ? 0 : SquareIndex(moves.back().From);
    s_.LastMoveTo = moves.empty() ? 0 : SquareIndex(moves.back().To);
}

void TGameFlow::MarkCheck() {
    s_.CheckSquare = 0;
    const bool white = board_.WhiteToMove();
    for (int square = 1; square <= 64; ++square) {
        const Square sq = ToSquare(square);
        if (board_.PieceAt(sq) != (white ? 'K' : 'k')) continue;
        if (white ? board_.WhiteKingAttacked(sq, sq) : board_.BlackKingAttacked(sq, sq)) s_.CheckSquare = square;
        return;
    }
}

void TGameFlow::Timer1Timer() {
    if (IsWhite(s_.Record.Mover()))
        ++s_.Record.WhiteSeconds;
    else
        ++s_.Record.BlackSeconds;
}

// ---- Moves ----

void TGameFlow::ResetGame() {
    if (OnLeavingGame) OnLeavingGame();
    DropCoach();  // the sides are set again below
    resumePending_ = false;
    TGameRecord& r = s_.Record;
    r.Squares = StartingSquares;
    r.SideToMove = int8_t(PlayerSide(s_.Options));
    ApplyEngineOptions();
    board_.NewGame();
    if (IsWhite(r.Mover())) {
        board_.SetComputerPlaysBlack(true);
        board_.SetComputerPlaysWhite(false);
    } else {
        board_.SetComputerPlaysBlack(false);
        board_.SetComputerPlaysWhite(true);
    }
    r.LocationOffsetX = {0, 13};
    r.LocationOffsetY = {0, 73};
    s_.SelectedSquare = 0;
    s_.SelectedPiece = 0;
    r.WhiteSeconds = 0;
    r.BlackSeconds = 0;
    // A piece still gliding belongs to the old game: it must not land on the new board.
    s_.Move.Animating = false;
    s_.State = GameState::YourMove;
    s_.TurnClocks.clear();
    NoteTurnClocks();
    s_.LastMoveFrom = s_.LastMoveTo = s_.CheckSquare = 0;
    s_.GameBegun = false;
    s_.RecordText.clear();
    ClearHint();
    clock_.SetEnabled(true);
    Changed();
}

void TGameFlow::ApplyEngineOptions() {
    board_.SetSearchDepth(s_.Record.EngineDepth);
    const std::optional<Level> level = DifficultyLevel(s_.Options.Difficulty);
    board_.SetGentleness(level ? LevelInfo(*level).Gentle : std::nullopt);
    board_.SetMasterTime(level ? LevelInfo(*level).MoveMs : 0);
    board_.SetThinkingTimeLimit(s_.Options.ThinkingLimit * 1000);
    board_.SetFullRules(s_.Options.FullRules == OnOff::On);
}

bool TGameFlow::GameInProgress() const { return s_.GameBegun && s_.State != GameState::GameOver; }

void TGameFlow::ContinueGame() {
    ApplyEngineOptions();
    if (resumePending_) {
        // The engine takes its side, and thinks at once when it is to move.
        resumePending_ = false;
        const bool playerWhite = IsWhite(SideOfSign(PlayerSide(s_.Options)));
        board_.SetComputerPlaysWhite(!playerWhite);
        board_.SetComputerPlaysBlack(playerWhite);
    }
    // A reply held for the coach: the check stopped by the menu starts again,
    // unless the coach has been turned off meanwhile.
    if (coachHolds_ && s_.Options.Coach == OnOff::Off) {
        DropCoach();
        HoldEngine(false);
    } else if (coachHolds_ && s_.CoachText.empty() && !Coach.Running()) {
        CheckPlayerMove();
    }
    // The clocks stand still while a piece glides; its arrival starts them.
    clock_.SetEnabled(s_.State != GameState::GameOver && !s_.Move.Animating);
    ShowNotice("Game continued");
}

void TGameFlow::AskHint() {
    if (s_.Screen != ScreenMode::Game || s_.State != GameState::YourMove || s_.Move.Animating) return;
    const int depth = std::max(LevelInfo(Level::Medium).Depth, s_.Record.EngineDepth);
    ClearHint();
    if (board_.RequestHint(depth)) s_.HintAsked = true;
}

void TGameFlow::ClearHint() {
    s_.HintAsked = false;
    s_.HintFrom = s_.HintTo = 0;
    s_.HintText.clear();
}

void TGameFlow::ChessBoard1Hint(Square oldSq, Square newSq, char promotion) {
    if (!s_.HintAsked || s_.State != GameState::YourMove) return;
    s_.HintAsked = false;
    s_.HintFrom = SquareIndex(oldSq);
    s_.HintTo = SquareIndex(newSq);
    const std::string san = SanOfBoardMove(board_, oldSq, newSq, promotion);
    s_.HintText = "Hint: " + (san.empty() ? SquareName(oldSq) + "-" + SquareName(newSq) : san);
}

void TGameFlow::NameOpening() {
    const std::vector<TPlayedMove>& played = board_.MovesPlayed();
    movesToName_ = 0;
    namedPlies_ = played.size();
    if (!s_.Openings) {
        s_.Opening = {};
        return;
    }
    const TPgnGame game = PlayedGame(played, board_.State());
    namedFromStart_ = IsUsualStart(game.Start);
    s_.Opening = NameOfGame(*s_.Openings, game.Start, game.Moves);
}

void TGameFlow::NameMovesPlayed() {
    if (movesToName_ == 0) return;
    const size_t plies = board_.MovesPlayed().size();
    if (movesToName_ != 1 || plies != namedPlies_ + 1) return NameOpening();
    movesToName_ = 0;
    namedPlies_ = plies;
    // The name so far stands unless the new position has one.
    if (s_.Openings && namedFromStart_)
        if (const TOpeningName* name = s_.Openings->NameOf(TGamePosition(BoardPosition(board_)))) s_.Opening = *name;
}

void TGameFlow::ShowNotice(std::string text) {
    constexpr size_t kLongest = 72;  // what the status bar holds
    if (text.size() > kLongest) text = text.substr(0, kLongest - 3) + "...";
    s_.Notice = std::move(text);
    s_.NoticeTicks = 4 * 60;
}

bool TGameFlow::PlayOnFrom(const TPgnGame& game) {
    if (s_.Screen != ScreenMode::Game || s_.State != GameState::YourMove || s_.Move.Animating) return false;
    if (OnLeavingGame) OnLeavingGame();
    DropCoach();  // the sides are set again below
    resumePending_ = false;
    SetUpOnBoard(game);

    const bool playerWhite = board_.WhiteToMove();
    s_.Options.ArmyChoice = playerWhite ? 1 : 2;
    TGameRecord& r = s_.Record;
    r.SetMover(SideOfWhite(playerWhite));
    FollowBoard();  // and the check mark
    MarkLastMove();
    r.WhiteSeconds = 0;
    r.BlackSeconds = 0;
    s_.SelectedSquare = 0;
    s_.SelectedPiece = 0;
    s_.State = GameState::YourMove;
    s_.Window = OpenWindow::NoWindow;
    s_.GameBegun = true;
    ClearHint();
    s_.TurnClocks.clear();
    NoteTurnClocks();
    board_.SetComputerPlaysWhite(!playerWhite);
    board_.SetComputerPlaysBlack(playerWhite);
    clock_.SetEnabled(true);
    s_.RecordText.clear();
    Changed();
    return true;
}

void TGameFlow::SetUpOnBoard(const TPgnGame& game) {
    // The moves are set up, not played in this game: the flow hears nothing
    // of them and the engine plays no side meanwhile.
    DetachBoardEvents();
    board_.SetComputerPlaysWhite(false);
    board_.SetComputerPlaysBlack(false);
    ApplyFen(board_, game.Start);
    bool replayed = true;
    for (const engine::EngineMove& move : game.Moves) {
        if (!PlayEngineMove(board_, move)) {
            replayed = false;
            break;
        }
    }
    // The board's own repetition rule may stop a game that PGN allows: the
    // last position is then set up alone.
    if (!replayed) ApplyFen(board_, game.EndPosition());
    AttachBoardEvents();
}

void TGameFlow::ResumeGame(const TPgnGame& game, const std::vector<TSceneState::TTurnClocks>& turns, int whiteSeconds,
                           int blackSeconds) {
    if (OnLeavingGame) OnLeavingGame();
    DropCoach();  // the sides are set when the game goes on
    ApplyEngineOptions();  // the rules the moves were played under
    SetUpOnBoard(game);
    TGameRecord& r = s_.Record;
    r.SetMover(board_.ToMove());
    r.LocationOffsetX = {0, 13};
    r.LocationOffsetY = {0, 73};
    r.WhiteSeconds = std::max(0, whiteSeconds);
    r.BlackSeconds = std::max(0, blackSeconds);
    FollowBoard();  // and the check mark
    MarkLastMove();
    s_.Move.Animating = false;
    s_.SelectedSquare = 0;
    s_.SelectedPiece = 0;
    const bool playerToMove = board_.ToMove() == SideOfSign(PlayerSide(s_.Options));
    s_.State = playerToMove ? GameState::YourMove : GameState::ComputerThinking;
    s_.GameBegun = true;
    s_.RecordText.clear();
    ClearHint();
    // The clocks of the turns that are still on the board.
    const int ply = board_.TakeBackCount();
    s_.TurnClocks.clear();
    for (const TSceneState::TTurnClocks& turn : turns)
        if (turn.Ply <= ply && (s_.TurnClocks.empty() || turn.Ply > s_.TurnClocks.back().Ply)) s_.TurnClocks.push_back(turn);
    if (playerToMove) NoteTurnClocks();
    clock_.SetEnabled(false);
    resumePending_ = true;
    Changed();
}

void TGameFlow::StartMoveAnimation() {
    TMoveAnimation& m = s_.Move;
    if (m.FromX != m.ToX && m.FromY != m.ToY) {
        const double dx = m.ToX - m.FromX, dy = m.ToY - m.FromY;
        if (std::fabs(dx) < std::fabs(dy)) {
            m.StepX = std::fabs(dx / dy);
            m.StepY = 1;
        } else {
            m.StepX = 1;
            m.StepY = std::fabs(dy / dx);
        }
    }
    if (m.FromX == m.ToX) {
        m.StepX = 0;
        m.StepY = 1;
    }
    if (m.FromY == m.ToY) {
        m.StepX = 1;
        m.StepY = 0;
    }
    if (m.ToX < m.FromX) m.StepX = -m.StepX;
    if (m.ToY < m.FromY) m.StepY = -m.StepY;
    m.PosX = m.FromX;
    m.PosY = m.FromY;
    m.DrawX = RoundToEven(m.PosX);
    m.DrawY = RoundToEven(m.PosY);
    clock_.SetEnabled(false);
    m.Animating = true;
}

void TGameFlow::FindLegalTargets() {
    s_.LegalTargets = s_.LegalCaptures = 0;
    const int from = s_.SelectedSquare;
    if (from < 1 || from > 64) return;
    const Square a = ToSquare(from);
    const bool pawn = board_.PieceAt(a) == 'P' || board_.PieceAt(a) == 'p';
    for (int to = 1; to <= 64; ++to) {
        const Square b = ToSquare(to);
        if (!board_.IsLegalMove(a, b)) continue;
        const uint64_t bit = uint64_t{1} << (to - 1);
        s_.LegalTargets |= bit;
        // A pawn that changes file takes, en passant onto an empty square too.
        if (board_.PieceAt(b) != Blank || (pawn && FileOf(a) != FileOf(b))) s_.LegalCaptures |= bit;
    }
}

void TGameFlow::StartPlayerMove(int from, int to) {
    if (!board_.IsLegalMove(ToSquare(from), ToSquare(to))) return;
    s_.GameBegun = true;
    s_.TargetSquare = to;
    s_.MovingPiece = s_.SelectedPiece;
    LiftAndGlide(from, to);
}

void TGameFlow::LiftAndGlide(int from, int to) {
    s_.Record.Put(from, 0);
    const TScreenPoint a = CenterOf(from), b = CenterOf(to);
    s_.Move.FromX = a.X;
    s_.Move.FromY = a.Y;
    s_.Move.ToX = b.X;
    s_.Move.ToY = b.Y;
    StartMoveAnimation();
    s_.MoveFromSquare = from;
    s_.SelectedSquare = 0;
}

void TGameFlow::ChessBoard1LegalMove(Square oldSq, Square newSq) {
    TGameRecord& r = s_.Record;
    // When the player takes Black the engine opens for White while the
    // scene still has Black to move.
    if (board_.CurrentMove() == 1 && r.Mover() == Side::Black) r.SetMover(Side::White);
    s_.GameBegun = true;
    Changed(true);
    ClearHint();
    s_.LastMoveFrom = SquareIndex(oldSq);
    s_.LastMoveTo = SquareIndex(newSq);
    if (r.SideToMove == PlayerSide(s_.Options)) return;  // the player's own move, already shown
    const int from = SquareIndex(oldSq), to = SquareIndex(newSq);
    s_.TargetSquare = to;
    s_.MovingPiece = r.At(from);
    s_.SelectedPiece = s_.MovingPiece;
    LiftAndGlide(from, to);
}

void TGameFlow::ChessBoard1Promotion(Square, Square, char& newPiece) {
    newPiece = s_.Record.SideToMove == PlayerSide(s_.Options) ? s_.Record.PromotionLetter : 'q';
}

void TGameFlow::CompletePromotion(int choice) {
    if (choice < int(PieceKind::Knight) || choice > int(PieceKind::Queen)) return;
    PlaySound(SoundCue::Promotion);
    TGameRecord& r = s_.Record;
    // The board asks for this letter when it is given the move.
    r.PromotionLetter = PieceLetterOf(choice - 1, r.Mover());
    s_.HoverPromotion = 0;
    PassTurn();
}

// ---- The end of a game ----

void TGameFlow::EndGame() {
    s_.State = GameState::GameOver;
    clock_.SetEnabled(false);
    s_.Window = OpenWindow::GameMenu;
    Changed();
}

void TGameFlow::ChessBoard1Mate() {
    PlaySound(SoundCue::Check);
    s_.GameOverText = "Mate";
    // The side to move is the side mated.
    s_.Winner = SideSign(Opponent(board_.ToMove()));
    EndGame();
}

void TGameFlow::ChessBoard1StaleMate() { s_.GameOverText = "StaleMate"; }
void TGameFlow::ChessBoard1NoMatingMaterial() { s_.GameOverText = "No Mating Material"; }
void TGameFlow::ChessBoard1ThreefoldPosition() { s_.GameOverText = "Threefold Position"; }
void TGameFlow::ChessBoard1FiftyMoves() { s_.GameOverText = "Fifty Moves"; }
void TGameFlow::ChessBoard1Draw() {
    s_.Winner = 0;
    EndGame();
}
void TGameFlow::ChessBoard1Capture() { PlaySound(SoundCue::Capture); }
void TGameFlow::ChessBoard1Check() { PlaySound(SoundCue::Check); }

} // namespace zelkor::game
