// The program's pseudo-random source: the same fixed seed at every start, never the clock,
// so the same keys from start-up always meet the same answers.
#pragma once

#include <cstdint>

#include "platform/console.h"

class SeededRandom final : public Random {
  public:
    explicit SeededRandom(std::uint64_t seed = 0) : state_(seed) {}
    double next_unit() override;

  private:
    std::uint64_t state_;
};
