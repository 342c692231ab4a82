#pragma once
// The Master search's memory of positions already searched: for each, the
// best move found, the score, how deep it was searched and whether the
// score is exact or a bound. Two entries to a bucket; a new entry replaces
// the one of the same position, else the shallower or older one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "chess/core/EngineTypes.h"

namespace zelkor {

// None (0) marks an empty entry: a table of zero bytes is empty.
enum class TBound : uint8_t { None, Upper, Lower, Exact };

struct TTableEntry {
    uint64_t Key = 0;
    engine::EngineMove Move;
    int16_t Score = 0;
    int8_t Depth = 0;
    TBound Bound = TBound::None;
    uint8_t Age = 0;
};

class TTranspositionTable {
public:
    static constexpr size_t kDefaultMb = 64;
    static constexpr size_t kMaxMb = 1024;

    explicit TTranspositionTable(size_t megabytes = kDefaultMb) { Resize(megabytes); }

    // Size in megabytes (at least 1, at most kMaxMb), rounded down to a
    // power of two buckets. Forgets every entry. Throws std::bad_alloc
    // when the memory cannot be had.
    void Resize(size_t megabytes);
    size_t Megabytes() const { return megabytes_; }
    void Clear();
    // A new search: entries of earlier searches give way first.
    void NewSearch() { ++age_; }
    uint8_t Age() const { return age_; }

    // The entry of `key`, or nullptr.
    const TTableEntry* Probe(uint64_t key) const;
    void Store(uint64_t key, engine::EngineMove move, int score, int depth, TBound bound);

private:
    struct Bucket {
        TTableEntry Entries[2];
    };
    struct Free {
        void operator()(Bucket* b) const { std::free(b); }
    };
    // From calloc: an empty entry is all zeros, and the system hands out
    // zeroed pages as they are first touched, so a large table is made at once.
    std::unique_ptr<Bucket[], Free> buckets_;
    size_t count_ = 0;
    uint64_t mask_ = 0;
    size_t megabytes_ = 0;
    uint8_t age_ = 0;
};

} // namespace zelkor
