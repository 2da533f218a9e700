// The engine's one seedable random generator; headless runs take their seed from --seed.
#pragma once

#include <cstdint>
#include <random>

namespace hh {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : m_gen(seed) {}
    void seed(std::uint64_t s) { m_gen.seed(s); }
    /// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    /// Float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 m_gen;
};

} // namespace hh
