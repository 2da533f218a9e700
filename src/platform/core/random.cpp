/*
 * Draws uniform numbers from one seeded generator, so results depend on the order of calls; an
 * empty range leaves the generator untouched.
 */
#include "platform/core/random.h"

namespace hh {

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both ends, hence the minus one.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(m_gen);
}

float Random::range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(m_gen);
}

} // namespace hh
