#include "platform/services/seeded_random.h"

// splitmix64: tiny, well mixed, and identical on every platform and library version,
// unlike the distributions of <random>.
double SeededRandom::next_unit() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The top 53 bits fill a double's mantissa exactly, so the result stays below 1.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}
