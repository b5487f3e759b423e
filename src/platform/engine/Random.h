#pragma once
// The random numbers of one engine (a component's random()), seeded from the command line (--seed) so
// runs repeat. Every engine starts from the same default seed.
#include <cstdint>
#include <random>

namespace cb {

class Random {
  public:
    static constexpr std::uint64_t defaultSeed = 20261223u;

    explicit Random(std::uint64_t s = defaultSeed) : gen_(s) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    // A float in [min, max].
    float range(float min, float max) {
        if (max <= min) return min;
        return std::uniform_real_distribution<float>(min, max)(gen_);
    }
    // An int in [min, max): the upper end is excluded, as list indices want.
    int range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(gen_);
    }
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 gen_;
};

}  // namespace cb
