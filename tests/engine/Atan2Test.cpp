/** The engine's atan2 and hypot at the values the C library defines exactly: signed zeros, the
    axes, the infinities and NaN. Their accuracy elsewhere is in the sample test of the exhaustive
    tests. */

#include "EngineTestSupport.h"

#include "engine/maths/Atan2.h"

#include <limits>

using namespace engine_test;

namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// The expected angles are the floats nearest to these fractions of pi, so results are compared
// with fixed values and not within a tolerance.
constexpr float pi = 3.1415927f;
constexpr float halfPi = 1.5707964f;
constexpr float quarterPi = 0.7853982f;
constexpr float threeQuarterPi = 2.3561945f;

// The hypot test reuses this, with y and x as the two legs in either order.
struct Case
{
    float y, x, expected;
};

// The sign of a zero x picks the half plane: with y = +0, x = +0 expects 0 but x = -0 expects pi.
// The pairs of 1e-45 and 1e38 have quotients that underflow or overflow a float, yet their angles
// are still 0 and pi/2.
TEST (Atan2, SignedZerosAxesAndInfinities)
{
    // clang-format off
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f },        { -0.0f, 0.0f, -0.0f },      { 0.0f, -0.0f, pi },           { -0.0f, -0.0f, -pi },
        { 0.0f, -1.0f, pi },         { -0.0f, -1.0f, -pi },       { 0.0f, 1.0f, 0.0f },          { -0.0f, 1.0f, -0.0f },
        { 1.0f, 0.0f, halfPi },      { 1.0f, -0.0f, halfPi },     { -1.0f, 0.0f, -halfPi },      { 1.0f, 1.0f, quarterPi },
        { -1.0f, -1.0f, -threeQuarterPi },                        { infinity, infinity, quarterPi },
        { infinity, -infinity, threeQuarterPi },                  { -infinity, -infinity, -threeQuarterPi },
        { 1.0f, infinity, 0.0f },    { -1.0f, infinity, -0.0f },  { 1.0f, -infinity, pi },       { -1.0f, -infinity, -pi },
        { infinity, 1.0f, halfPi },  { -infinity, -1.0f, -halfPi }, { 1e-45f, 1e38f, 0.0f },    { 1e38f, 1e-45f, halfPi },
        { nan, 1.0f, nan },          { 1.0f, nan, nan },          { nan, infinity, nan },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_TRUE (sameValue (atan2Of (c.y, c.x), c.expected)) << c.y << ", " << c.x << ": " << atan2Of (c.y, c.x);
}

// An infinite leg wins even over NaN. Two legs of the largest float overflow to infinity, while
// 3.0e38 with 1 has to survive although its square does not fit a float. Two smallest subnormals
// give 1.41 of that unit, which rounds back to one.
TEST (Hypot, ExactValuesEdgesAndNaN)
{
    // clang-format off
    const Case cases[] = {
        { 3.0f, 4.0f, 5.0f },        { -3.0f, -4.0f, 5.0f },      { 0.0f, -0.0f, 0.0f },         { 1e-45f, 1e-45f, 1e-45f },
        { 3.4028235e38f, 3.4028235e38f, infinity },               { 3.0e38f, 1.0f, 3.0e38f },
        { infinity, nan, infinity }, { nan, -infinity, infinity }, { nan, 1.0f, nan },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_TRUE (sameValue (hypotOf (c.y, c.x), c.expected)) << c.y << ", " << c.x << ": " << hypotOf (c.y, c.x);
}
} // namespace
