/** The engine's cosine and sine for every float in [-pi, pi] (2,157,060,024 values,
    subnormals and both zeros among them) against double precision: every result is the float
    nearest the reference (the closest call 0.499999998 ulp); the bound allows a millionth of
    an ulp for the reference's own error. The kernel of every vector width this CPU runs gives
    the scalar definition's bits for all of them. The reference for -x is taken from x by the
    symmetry of cos and sin, which halves its cost. Takes about a minute of one core. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/BinKernels.h"
#include "engine/SinCos.h"

using namespace engine_test;

namespace
{
TEST (SinCosExhaustive, CorrectlyRoundedForEveryFloatUpToPiAtEveryWidth)
{
    const auto levels = vectorLevelsOfThisCpu();
    std::vector<Complex> scalar (4096), batch (4096);
    std::vector<double> cosines (4096), sines (4096);
    std::vector<std::uint64_t> batchDiffers (levels.size());
    std::uint64_t checked = 0, notNearest = 0;
    double worst = 0.0;

    forEveryFloatUpTo (3.1415927f, [&] (const float* values, int count)
    {
        const bool negative = std::signbit (values[0]);

        for (int i = 0; i < count; ++i)
        {
            const auto k = static_cast<std::size_t> (i);
            scalar[k] = cosSin (values[i]);

            if (! negative)
            {
                cosines[k] = std::cos (static_cast<double> (values[i]));
                sines[k] = std::sin (static_cast<double> (values[i]));
            }

            const double errors[] = { ulpsFrom (scalar[k].real(), cosines[k]),
                                      ulpsFrom (scalar[k].imag(), negative ? -sines[k] : sines[k]) };

            for (const double e : errors)
            {
                worst = std::max (worst, e);
                notNearest += e > 0.5 ? 1u : 0u;
            }
        }

        for (std::size_t l = 0; l < levels.size(); ++l)
        {
            binKernels (levels[l]).cosSin (values, batch.data(), count);
            batchDiffers[l] += countDifferentBits (reinterpret_cast<const float*> (batch.data()),
                                                   reinterpret_cast<const float*> (scalar.data()), 2 * count);
        }

        checked += static_cast<std::uint64_t> (count);
    });

    std::printf ("cos and sin: %llu floats, %llu results not the nearest float, worst %.9f ulp\n",
                 static_cast<unsigned long long> (checked), static_cast<unsigned long long> (notNearest), worst);

    EXPECT_EQ (checked, 2ull * (bitsOf (3.1415927f) + 1ull));
    EXPECT_LT (worst, 0.5 + 1.0e-6);
    expectNoneDiffer (levels, batchDiffers);
}
} // namespace
