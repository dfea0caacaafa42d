#pragma once

#include <cstdint>

// The run-time library's pseudo-random generator: a linear congruential generator,
// x := x * 134775813 + 1 (mod 2^32), and Random(N) = (x * N) >> 32. Production seeds it from
// the clock; tests give it a fixed seed.
class RandomSource
{
public:
    RandomSource() = default;
    explicit RandomSource(uint32_t seed) : m_seed(seed) {}
    virtual ~RandomSource() = default;

    // Reseeds from the clock (a no-op in tests' fixed sources).
    virtual void randomize();
    // A number in 0 .. range - 1; 0 when range <= 0.
    int next(int range);
    void setSeed(uint32_t seed) { m_seed = seed; }
    uint32_t seed() const { return m_seed; }

private:
    uint32_t m_seed = 0;
};

// A source that ignores randomize(), so a test's sequence stays fixed.
class FixedRandomSource : public RandomSource
{
public:
    explicit FixedRandomSource(uint32_t seed) : RandomSource(seed) {}
    void randomize() override {}
};
