/** The engine's exponentials: exact values, the edges of the float range, and the display
    bands' edges, whose exponents are not floats and so lie outside the exhaustive test. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/maths/Exp.h"

#include <limits>

using namespace engine_test;

namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct Case
{
    double x;
    float expected;
};

TEST (Exp, KnownValuesAndEdges)
{
    // clang-format off
    const Case cases[] = {
        { 0.0, 1.0f },          { -0.0, 1.0f },       { 1.0, 2.7182817f },   { -1.0, 0.36787945f },
        { 88.72283, 3.4027985e38f }, { 88.7229, infinity }, { -103.27893, 1.4e-45f }, { -103.98, 0.0f },
        { -1000.0, 0.0f },      { 1000.0, infinity }, { -infinity, 0.0f },  { infinity, infinity },
        { nan, nan },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_TRUE (sameValue (expOf (static_cast<float> (c.x)), c.expected)) << c.x << ": " << expOf (static_cast<float> (c.x));
}

TEST (Exp2, KnownValuesAndEdges)
{
    // Whole powers come out exact, down to the smallest subnormal; 2^-150 is the tie that
    // rounds to 0.
    // clang-format off
    const Case cases[] = {
        { 0.0, 1.0f },   { -0.0, 1.0f },     { 1.0, 2.0f },       { -1.0, 0.5f },       { 0.5, 1.4142135f },
        { 7.0 / 12.0, 1.4983071f },          { 127.0, 0x1p127f }, { 128.0, infinity },  { -126.0, 0x1p-126f },
        { -149.0, 0x1p-149f },               { -150.0, 0.0f },    { -1e6, 0.0f },       { 1e6, infinity },
        { -infinity, 0.0f },                 { infinity, infinity }, { nan, nan },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_TRUE (sameValue (exp2Of (c.x), c.expected)) << c.x << ": " << exp2Of (c.x);
}

TEST (Exp2, NearestFloatForEveryBandEdge)
{
    // The band edges are 2^(10 q) for the float q = k / 110, an exponent that is no float.
    for (int k = 0; k <= numBands; ++k)
    {
        const double x = 10.0 * static_cast<double> (static_cast<float> (k) / static_cast<float> (numBands));
        EXPECT_LT (ulpsFrom (exp2Of (x), std::exp2 (x)), 0.5 + 1.0e-6) << "band " << k;
    }
}
} // namespace
