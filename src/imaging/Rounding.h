#pragma once

#include <cmath>
#include <limits>

// Rounding to the nearest integer with halves going to the even neighbour (0.5 -> 0, 1.5 -> 2,
// 2.5 -> 2, -0.5 -> 0, -1.5 -> -2), the rule of every size, zoom and colour the program
// computes. The rule is written out rather than left to std::nearbyint or std::lrint, which
// follow whatever rounding mode the floating-point unit happens to be in: a library or plugin
// that changes the mode must not change a picture's size by a pixel.

// Num / Den rounded, halves to even, in exact integer arithmetic; Den > 0.
inline constexpr long long divRoundHalfEven(long long num, long long den)
{
    long long q = num / den;
    long long r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    const long long twice = 2 * r;
    if (twice > den || (twice == den && (q & 1)))
        ++q;
    return q;
}

// Value rounded, halves to even; infinities and NaN come back as they are. Each step is exact
// (floor, and the integral value plus a half below 2^52), so the rounding mode plays no part.
inline double roundHalfEven(double value)
{
    // At 2^52 and beyond every double is an integer already.
    if (!(std::fabs(value) < 4503599627370496.0))
        return value;
    double down = std::floor(value);
    const double half = down + 0.5;
    if (value > half || (value == half && std::fmod(down, 2.0) != 0.0))
        down += 1.0;
    return down;
}

// Value rounded, halves to even, into *Result. Values that do not fit an int, infinities and NaN
// give false and leave *Result alone.
inline bool roundHalfEvenToInt(double value, int* result)
{
    const double rounded = roundHalfEven(value);
    if (!(rounded >= static_cast<double>(std::numeric_limits<int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<int>::max())))
        return false;
    *result = static_cast<int>(rounded);
    return true;
}

// Value rounded, halves to even, for sizes and positions known to fit an int; anything out of
// range goes to the nearest end of the int range and NaN to 0, never to undefined behaviour.
inline int roundHalfEvenToInt(double value)
{
    int result = 0;
    if (roundHalfEvenToInt(value, &result))
        return result;
    if (value > 0)
        return std::numeric_limits<int>::max();
    if (value < 0)
        return std::numeric_limits<int>::min();
    return 0;
}

// The pixel loops' form, for |Value| < 2^22: a conversion to int always truncates, whatever the
// mode, and the value less its integer part is exact in a float. Without branches, since the
// halves and their neighbours come in no order a processor could predict.
inline int roundHalfEvenSmall(float value)
{
    int whole = static_cast<int>(value);
    const float fraction = value - static_cast<float>(whole);
    const int odd = whole & 1;
    whole += (fraction > 0.5f) | ((fraction == 0.5f) & odd);
    whole -= (fraction < -0.5f) | ((fraction == -0.5f) & odd);
    return whole;
}
