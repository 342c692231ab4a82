/*
 * A fixed-size hash of search results: a key's low bits pick a bucket of two entries. Resize
 * allocates zeroed memory so that every entry starts empty. NewSearch bumps an age that Store uses
 * to push out entries from earlier searches first.
 */
#include "chess/master/TranspositionTable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace zelkor {

void TTranspositionTable::Resize(size_t megabytes) {
    megabytes = std::clamp<size_t>(megabytes, 1, kMaxMb);
    // The count is rounded down to a power of two so that `key & mask_` picks a bucket without a
    // division.
    const size_t count = std::bit_floor(megabytes * 1024 * 1024 / sizeof(Bucket));
    // The old block is freed before the new one is allocated, so both are never held at once.
    buckets_.reset();
    buckets_.reset(static_cast<Bucket*>(std::calloc(count, sizeof(Bucket))));
    if (!buckets_) {
        count_ = 0;
        throw std::bad_alloc();
    }
    count_ = count;
    mask_ = count - 1;
    megabytes_ = megabytes;
    age_ = 0;
}

void TTranspositionTable::Clear() {
    // Zero bytes make every Bound None, which Probe treats as empty.
    std::memset(static_cast<void*>(buckets_.get()), 0, count_ * sizeof(Bucket));
    age_ = 0;
}

const TTableEntry* TTranspositionTable::Probe(uint64_t key) const {
    const Bucket& b = buckets_[key & mask_];
    for (const TTableEntry& e : b.Entries)
        if (e.Key == key && e.Bound != TBound::None) return &e;
    return nullptr;
}

void TTranspositionTable::Store(uint64_t key, engine::EngineMove move, int score, int depth, TBound bound) {
    Bucket& b = buckets_[key & mask_];
    TTableEntry* slot = nullptr;
    for (TTableEntry& e : b.Entries)
        if (e.Key == key) slot = &e;
    if (slot) {
        // A shallower result of the same search does not replace a deeper
        // exact one; it still teaches a move when the entry has none.
        if (slot->Age == age_ && depth < slot->Depth - 2 && bound != TBound::Exact) {
            if (slot->Move == engine::EngineMove{}) slot->Move = move;
            return;
        }
        // A store without a move keeps the move the entry already held.
        if (move == engine::EngineMove{}) move = slot->Move;
    } else {
        // The older, then the shallower entry makes way.
        TTableEntry& a = b.Entries[0];
        TTableEntry& c = b.Entries[1];
        // Empty entries score -1000 and older ones lose 100. A current-search depth-3 entry (worth
        // 3) therefore stays over an older depth-20 one (worth -80). Ties replace Entries[0].
        auto worth = [this](const TTableEntry& e) { return e.Bound == TBound::None ? -1000 : e.Depth - (e.Age == age_ ? 0 : 100); };
        slot = worth(a) <= worth(c) ? &a : &c;
    }
    slot->Key = key;
    slot->Move = move;
    slot->Score = static_cast<int16_t>(score);
    // Depth is clamped to fit int8_t, and the score is narrowed to int16_t.
    slot->Depth = static_cast<int8_t>(std::clamp(depth, -1, 127));
    slot->Bound = bound;
    slot->Age = age_;
}

} // namespace zelkor
