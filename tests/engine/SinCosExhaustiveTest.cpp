/** The engine's cosine and sine for every float in [-pi, pi] (2,157,060,024 values,
    subnormals and both zeros among them) against double precision: every result is the float
    nearest the reference (the closest call 0.499999998 ulp); the bound allows a millionth of
    an ulp for the reference's own error. The reference for -x is taken from x by the symmetry of cos
    and sin, which halves its cost. Takes about a minute of one core. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/SinCos.h"

using namespace engine_test;

namespace
{
TEST (SinCosExhaustive, CorrectlyRoundedForEveryFloatUpToPi)
{
    std::vector<Complex> rotors (4096);
    std::vector<double> cosines (4096), sines (4096);
    std::uint64_t checked = 0, notNearest = 0, scalarDiffers = 0;
    double worst = 0.0;

    forEveryFloatUpTo (3.1415927f, [&] (const float* values, int count)
    {
        cosSin (values, rotors.data(), count);
        const bool negative = std::signbit (values[0]);

        for (int i = 0; i < count; ++i)
        {
            const auto k = static_cast<std::size_t> (i);

            if (! negative)
            {
                cosines[k] = std::cos (static_cast<double> (values[i]));
                sines[k] = std::sin (static_cast<double> (values[i]));
            }

            const double errors[] = { ulpsFrom (rotors[k].real(), cosines[k]),
                                      ulpsFrom (rotors[k].imag(), negative ? -sines[k] : sines[k]) };

            for (const double e : errors)
            {
                worst = std::max (worst, e);
                notNearest += e > 0.5 ? 1u : 0u;
            }

            const Complex one = cosSin (values[i]);
            if (bitsOf (one.real()) != bitsOf (rotors[k].real()) || bitsOf (one.imag()) != bitsOf (rotors[k].imag()))
                ++scalarDiffers;
        }

        checked += static_cast<std::uint64_t> (count);
    });

    std::printf ("cos and sin: %llu floats, %llu results not the nearest float, worst %.9f ulp, "
                 "%llu scalar results differ from the batch\n",
                 static_cast<unsigned long long> (checked), static_cast<unsigned long long> (notNearest), worst,
                 static_cast<unsigned long long> (scalarDiffers));

    EXPECT_EQ (checked, 2ull * (bitsOf (3.1415927f) + 1ull));
    EXPECT_LT (worst, 0.5 + 1.0e-6);
    EXPECT_EQ (scalarDiffers, 0u);
}
} // namespace
