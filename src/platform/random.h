// The random source the computer draws from when its weighing leaves a tie.
#pragma once

class Random {
  public:
    virtual ~Random() = default;
    // Uniform in [0, 1).
    virtual double next_unit() = 0;
};
