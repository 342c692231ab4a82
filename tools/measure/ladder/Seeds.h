#pragma once
// The ladder's random generators: each is seeded from the run's seed and
// the numbers that say what it serves, so that a run repeats exactly
// whatever the number of jobs.

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace zelkor::ladder {

// What a generator serves; the first number after the run's seed.
enum class TSeedUse : uint32_t { Opening = 1, Side = 2 };

inline std::mt19937_64 SeededGenerator(uint64_t runSeed, TSeedUse use, std::initializer_list<uint32_t> numbers) {
    std::vector<uint32_t> words{static_cast<uint32_t>(runSeed), static_cast<uint32_t>(runSeed >> 32),
                                static_cast<uint32_t>(use)};
    words.insert(words.end(), numbers.begin(), numbers.end());
    std::seed_seq sequence(words.begin(), words.end());
    return std::mt19937_64(sequence);
}

} // namespace zelkor::ladder
