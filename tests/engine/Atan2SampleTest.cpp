/** The engine's atan2 and hypot over a structured sample of float pairs, against long double:
    every exponent from the subnormals to the largest with mantissas from both ends of the
    binade, their middle and random ones, against each other in all four quadrants (both axes
    and both zeros among them, and the infinities); pairs within eight ulps of |y| = |x|; and for
    hypot the Pythagorean triples whose hypotenuse is halfway between two floats, the ties.
    Pairs of floats are too many to sweep, so this sample stands as their proof. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/maths/Atan2.h"

#include <random>

using namespace engine_test;

namespace
{
float floatWithBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

/** Every biased exponent 0 .. 255 (0 and infinity among them) with the mantissas that matter at
    the ends and the middle of a binade, and three random ones each. */
std::vector<float> magnitudesOfEveryExponent()
{
    const std::uint32_t mantissas[] = { 0u, 1u, 2u, 0x155555u, 0x2aaaabu, 0x3fffffu, 0x400000u, 0x4ccccdu, 0x7ffffeu, 0x7fffffu };
    std::mt19937 rng (19);
    std::vector<float> values;

    for (std::uint32_t exponent = 0; exponent < 255; ++exponent)
    {
        for (const std::uint32_t m : mantissas)
            values.push_back (floatWithBits ((exponent << 23) | m));

        for (int i = 0; i < 3; ++i)
            values.push_back (floatWithBits ((exponent << 23) | static_cast<std::uint32_t> (rng() & 0x7fffffu)));
    }

    values.push_back (std::numeric_limits<float>::infinity());
    return values;
}

struct Tally
{
    std::uint64_t checked = 0, notNearest = 0;
    double worst = 0.0;
    float worstY = 0.0f, worstX = 0.0f;

    void add (float y, float x, double error)
    {
        if (error > worst)
        {
            worst = error;
            worstY = y;
            worstX = x;
        }

        notNearest += error > 0.5 ? 1u : 0u;
        ++checked;
    }

    void report (const char* name) const
    {
        std::printf ("%s: %llu pairs, %llu results not the nearest float, worst %.9f ulp at (%a, %a)\n", name,
                     static_cast<unsigned long long> (checked), static_cast<unsigned long long> (notNearest), worst,
                     static_cast<double> (worstY), static_cast<double> (worstX));
    }
};

/** The float just past the largest rounds to infinity from here. */
constexpr long double overflowThreshold = 0x1.ffffffp127L;

double hypotError (float result, float x, float y)
{
    const long double exact = std::sqrt (static_cast<long double> (x) * x + static_cast<long double> (y) * y);

    if (exact >= overflowThreshold)
        return std::isinf (result) ? 0.0 : HUGE_VAL;

    return ulpsFrom (result, static_cast<double> (exact));
}

double atan2Error (float result, float y, float x)
{
    return ulpsFrom (result, static_cast<double> (std::atan2 (static_cast<long double> (y), static_cast<long double> (x))));
}

template <typename Check>
void forEveryQuadrant (float a, float b, Check&& check)
{
    for (const float sa : { 1.0f, -1.0f })
        for (const float sb : { 1.0f, -1.0f })
            check (std::copysign (a, sa), std::copysign (b, sb));
}

TEST (Atan2Sample, WithinHalfAnUlpAcrossExponentsQuadrantsAndTheDiagonal)
{
    const auto magnitudes = magnitudesOfEveryExponent();
    Tally angle, length;

    const auto check = [&] (float y, float x) {
        angle.add (y, x, atan2Error (atan2Of (y, x), y, x));
        length.add (y, x, hypotError (hypotOf (x, y), x, y));
    };

    for (const float a : magnitudes)
        for (const float b : magnitudes)
            forEveryQuadrant (a, b, check);

    std::mt19937 rng (23);
    for (int i = 0; i < 200000; ++i)
    {
        const auto bits = static_cast<std::uint32_t> (8u + rng() % (0x7f7fffffu - 16u));
        for (std::uint32_t d = 0; d <= 16; ++d)
            forEveryQuadrant (floatWithBits (bits + d - 8u), floatWithBits (bits), check);
    }

    angle.report ("atan2");
    length.report ("hypot");

    EXPECT_GT (angle.checked, 50000000u);
    EXPECT_LT (angle.worst, 0.5 + 1.0e-6);
    EXPECT_LT (length.worst, 0.5 + 1.0e-6);
}

TEST (Atan2Sample, HypotRoundsTiesToEven)
{
    // (m^2 - n^2, 2mn, m^2 + n^2) with an odd 25-bit hypotenuse: halfway between two floats,
    // with both legs exact floats, scaled through the exponents.
    std::uint64_t ties = 0, wrong = 0;

    for (std::uint64_t m = 2897; m * m < (1u << 25); ++m)
    {
        for (std::uint64_t n = 1 + (m & 1u); n < m; n += 2)
        {
            const std::uint64_t a = m * m - n * n, b = 2 * m * n, c = m * m + n * n;

            if (c < (1u << 24) || c >= (1u << 25) || a >= (1u << 24))
                continue;

            const float even = static_cast<float> (c);
            for (const int shift : { -140, -60, 0, 60, 100 })
            {
                const float x = std::ldexp (static_cast<float> (a), shift), y = std::ldexp (static_cast<float> (b), shift);
                wrong += hypotOf (x, y) != std::ldexp (even, shift) ? 1u : 0u;
                ++ties;
            }
        }
    }

    std::printf ("hypot: %llu ties, %llu not rounded to even\n", static_cast<unsigned long long> (ties),
                 static_cast<unsigned long long> (wrong));

    EXPECT_GT (ties, 10000u);
    EXPECT_EQ (wrong, 0u);
}
} // namespace
