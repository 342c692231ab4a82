/*
 * Keeps a growable table of position entries, indexed by move number and side. Each slot is
 * stamped with the game counter it was last written in, so Reset retires every entry at once
 * without clearing anything. Record stamps slots and Find returns only slots stamped with the
 * current game. Restore rewrites a slot or unstamps it. CountEarlierRepeats walks back through
 * Find and compares position texts.
 */
#include "chess/rules/MoveHistory.h"

namespace zelkor {

MoveInfo* TMoveHistory::Record(int moveNumber, int side) {
    if (moveNumber < 0 || side < 0 || side > 1) return nullptr;
    const auto index = static_cast<size_t>(moveNumber);
    // Growing to index + 1 also gives move 0 a slot. New slots carry game 0, which no game uses,
    // so they read as unwritten.
    if (index >= table_.size()) table_.resize(index + 1);
    Slot& slot = table_[index][static_cast<size_t>(side)];
    slot.game = game_;
    return &slot.info;
}

const MoveInfo* TMoveHistory::Find(int moveNumber, int side) const {
    if (moveNumber < 0 || side < 0 || side > 1) return nullptr;
    const auto index = static_cast<size_t>(moveNumber);
    if (index >= table_.size()) return nullptr;
    const Slot& slot = table_[index][static_cast<size_t>(side)];
    return slot.game == game_ ? &slot.info : nullptr;
}

void TMoveHistory::Restore(int moveNumber, int side, const std::optional<MoveInfo>& info) {
    if (info) {
        if (MoveInfo* entry = Record(moveNumber, side)) *entry = *info;
        return;
    }
    if (moveNumber < 0 || side < 0 || side > 1) return;
    const auto index = static_cast<size_t>(moveNumber);
    if (index < table_.size()) table_[index][static_cast<size_t>(side)].game = 0;
}

int TMoveHistory::CountEarlierRepeats(int moveNumber, int side) const {
    const MoveInfo* current = Find(moveNumber, side);
    if (!current) return 0;
    int count = 0;
    int move = moveNumber;
    int s = side;
    for (;;) {
        // One half-move back: side 1 -> side 0 of the same move, side 0 ->
        // side 1 of the move below; the walk ends after move 1, side 0.
        if (s == 1) {
            s = 0;
        } else {
            s = 1;
            --move;
        }
        // For example, from (2, 0) the walk visits (1, 1), then (1, 0), and then move 0 ends it.
        if (move < 1) break;
        const MoveInfo* earlier = Find(move, s);
        if (earlier && earlier->PositionText == current->PositionText) ++count;
    }
    return count;
}

} // namespace zelkor
