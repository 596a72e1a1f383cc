/** The engine's cosine and sine: exact values where they are known, the kernel of every vector
    width against the scalar definition, and the distance to the C library's cosf and sinf. Every float of
    [-pi, pi] against a double-precision reference is in the exhaustive tests. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/kernels/BinKernels.h"
#include "engine/maths/SinCos.h"

#include <vector>

using namespace engine_test;

namespace
{
constexpr float halfTurn = 3.1415927f;

TEST (SinCos, KnownValuesAndSignsOfZero)
{
    struct Case
    {
        float theta, cos, sin;
    };

    // Near pi and pi/2 the result is tiny and must still be accurate relative to itself.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f },
        { -0.0f, 1.0f, -0.0f },
        { halfTurn, -1.0f, -8.742278e-08f },
        { -halfTurn, -1.0f, 8.742278e-08f },
        { 1.5707964f, -4.371139e-08f, 1.0f },
        { -1.5707964f, -4.371139e-08f, -1.0f },
        { 1.0e-30f, 1.0f, 1.0e-30f },
    };

    for (const auto& c : cases)
    {
        const Complex r = cosSin (c.theta);
        EXPECT_TRUE (sameValue (r.real(), c.cos)) << c.theta << ": " << r.real();
        EXPECT_TRUE (sameValue (r.imag(), c.sin)) << c.theta << ": " << r.imag();
    }
}

/** Every 1009th float of [-pi, pi] (a little over two million), and pi itself, so that a
    batch of them ends with a part of a vector. */
std::vector<float> sampledPhases()
{
    std::vector<float> thetas;

    for (std::uint32_t bits = 0; bits <= bitsOf (halfTurn); bits += 1009)
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        thetas.push_back (x);
        thetas.push_back (-x);
    }

    thetas.push_back (halfTurn);
    return thetas;
}

TEST (SinCos, StaysWithinAnUlpOfTheLibrary)
{
    double worstCos = 0.0, worstSin = 0.0;

    for (const float theta : sampledPhases())
    {
        const Complex one = cosSin (theta);
        worstCos = std::max (worstCos, ulpsFrom (one.real(), static_cast<double> (std::cos (theta))));
        worstSin = std::max (worstSin, ulpsFrom (one.imag(), static_cast<double> (std::sin (theta))));
    }

    EXPECT_LE (worstCos, 1.0);
    EXPECT_LE (worstSin, 1.0);
}

class SinCosKernel : public AtEveryWidth<>
{
};

TEST_P (SinCosKernel, ManyAtOnceEqualsOneAtATime)
{
    const auto thetas = sampledPhases();
    std::vector<Complex> rotors (thetas.size());
    binKernels (level()).cosSin (thetas.data(), rotors.data(), static_cast<int> (thetas.size()));

    for (std::size_t i = 0; i < thetas.size(); ++i)
    {
        const Complex one = cosSin (thetas[i]);
        ASSERT_TRUE (sameValue (rotors[i].real(), one.real()) && sameValue (rotors[i].imag(), one.imag())) << thetas[i];
    }
}

INSTANTIATE_TEST_SUITE_P (EveryWidth, SinCosKernel, everySimdLevel, simdLevelTestName);
} // namespace
