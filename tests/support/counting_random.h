// The seeded random source, counting its draws: a coin drawn where the rules draw none, or
// one missed, shows in the count before it shows in a move.
#pragma once

#include <cstdint>

#include "platform/services/seeded_random.h"

class CountingRandom final : public Random {
  public:
    explicit CountingRandom(std::uint64_t seed) : inner_(seed) {}
    double next_unit() override {
        ++draws;
        return inner_.next_unit();
    }
    int draws = 0;

  private:
    SeededRandom inner_;
};
