#pragma once
// The game's one random generator, seeded from the command line (--seed) so runs repeat.
#include <cstdint>
#include <random>

namespace cb {

class Random {
  public:
    static void seed(std::uint64_t s) { gen().seed(s); }
    // A float in [min, max].
    static float range(float min, float max) {
        if (max <= min) return min;
        return std::uniform_real_distribution<float>(min, max)(gen());
    }
    // An int in [min, max): the upper end is excluded, as list indices want.
    static int range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(gen());
    }
    static float value() { return range(0.0f, 1.0f); }

  private:
    static std::mt19937_64& gen() {
        static std::mt19937_64 g(20261223u);
        return g;
    }
};

}  // namespace cb
