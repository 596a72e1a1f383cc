/** The engine's exponentials for every float that gives a result other than 0 or infinity and
    the few past the edges: expOf for |x| <= 104 (2,241,855,490 values), exp2Of for |x| <= 150
    (2,251,030,530 values), against double precision. Every result is the float nearest the
    reference, infinity where the reference rounds past the largest float; the bound allows a
    millionth of an ulp for the reference's own error. About two and a half minutes of one core. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/maths/Exp.h"

using namespace engine_test;

namespace
{
/** The largest float and half its ulp: a reference from here up rounds to infinity. */
constexpr double overflowThreshold = 0x1.ffffffp127;

/** Ulps from the reference, or 0 for the infinity that rounding past the largest float gives. */
double errorFrom (float result, double reference)
{
    if (reference >= overflowThreshold)
        return std::isinf (result) ? 0.0 : HUGE_VAL;

    return ulpsFrom (result, reference);
}

template <typename Function, typename Reference>
void expectNearestForEveryFloatUpTo (const char* name, float largest, Function function, Reference reference)
{
    std::uint64_t checked = 0, notNearest = 0;
    double worst = 0.0;

    forEveryFloatUpTo (largest, [&] (const float* values, int count) {
        for (int i = 0; i < count; ++i)
        {
            const double e = errorFrom (function (values[i]), reference (static_cast<double> (values[i])));
            worst = std::max (worst, e);
            notNearest += e > 0.5 ? 1u : 0u;
        }

        checked += static_cast<std::uint64_t> (count);
    });

    std::printf ("%s: %llu floats, %llu results not the nearest float, worst %.9f ulp\n", name,
                 static_cast<unsigned long long> (checked), static_cast<unsigned long long> (notNearest), worst);

    EXPECT_EQ (checked, 2ull * (bitsOf (largest) + 1ull)) << name;
    EXPECT_LT (worst, 0.5 + 1.0e-6) << name;
}

TEST (ExpExhaustive, CorrectlyRoundedForEveryFloatWithAFiniteNonZeroResult)
{
    expectNearestForEveryFloatUpTo ("exp", 104.0f, expOf, [] (double x) { return std::exp (x); });
}

TEST (ExpExhaustive, PowerOfTwoCorrectlyRoundedForEveryFloatWithAFiniteNonZeroResult)
{
    expectNearestForEveryFloatUpTo ("exp2", 150.0f, [] (float x) { return exp2Of (x); }, [] (double x) { return std::exp2 (x); });
}
} // namespace
