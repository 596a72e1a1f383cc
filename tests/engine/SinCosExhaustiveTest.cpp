/** The engine's cosine and sine for every float of the full turn [-2 pi, 2 pi] (2,173,837,240
    values with the negatives, subnormals and both zeros among them) against double precision:
    the held phases' cosSin for those up to pi, the tables' cosSinFullTurn for all of them. Every
    result is the float nearest the reference (the closest call 0.499999998 ulp); the bound
    allows a millionth of an ulp for the reference's own error. The kernel of every vector width
    this CPU runs gives cosSin's bits. The reference for -x is taken from x by the symmetry of
    cos and sin, which halves its cost. Takes about two minutes of one core. */

#include "EngineTestSupport.h"
#include "FloatSweep.h"

#include "engine/kernels/BinKernels.h"
#include "engine/maths/SinCos.h"

using namespace engine_test;

namespace
{
constexpr float halfTurn = 3.1415927f;
constexpr float fullTurn = 6.2831855f;

struct Tally
{
    std::uint64_t checked = 0, notNearest = 0;
    double worst = 0.0;

    void add (Complex result, double cosine, double sine)
    {
        for (const double e : { ulpsFrom (result.real(), cosine), ulpsFrom (result.imag(), sine) })
        {
            worst = std::max (worst, e);
            notNearest += e > 0.5 ? 1u : 0u;
        }

        ++checked;
    }

    void report (const char* name) const
    {
        std::printf ("%s: %llu floats, %llu results not the nearest float, worst %.9f ulp\n", name,
                     static_cast<unsigned long long> (checked), static_cast<unsigned long long> (notNearest), worst);
    }
};

TEST (SinCosExhaustive, CorrectlyRoundedForEveryFloatOfTheTurnAtEveryWidth)
{
    const auto levels = vectorLevelsOfThisCpu();
    std::vector<Complex> scalar (4096), batch (4096);
    std::vector<double> cosines (4096), sines (4096);
    std::vector<std::uint64_t> batchDiffers (levels.size());
    Tally held, table;

    forEveryFloatUpTo (fullTurn, [&] (const float* values, int count) {
        const bool negative = std::signbit (values[0]);
        int upToHalfTurn = 0;

        for (int i = 0; i < count; ++i)
        {
            const auto k = static_cast<std::size_t> (i);

            if (! negative)
            {
                cosines[k] = std::cos (static_cast<double> (values[i]));
                sines[k] = std::sin (static_cast<double> (values[i]));
            }

            const double sine = negative ? -sines[k] : sines[k];
            table.add (cosSinFullTurn (values[i]), cosines[k], sine);

            if (std::fabs (values[i]) <= halfTurn)
            {
                scalar[k] = cosSin (values[i]);
                held.add (scalar[k], cosines[k], sine);
                ++upToHalfTurn;
            }
        }

        for (std::size_t l = 0; l < levels.size(); ++l)
        {
            binKernels (levels[l]).cosSin (values, batch.data(), upToHalfTurn);
            batchDiffers[l] += countDifferentBits (reinterpret_cast<const float*> (batch.data()),
                                                   reinterpret_cast<const float*> (scalar.data()), 2 * upToHalfTurn);
        }
    });

    held.report ("cos and sin up to pi");
    table.report ("cos and sin of the full turn");

    EXPECT_EQ (held.checked, 2ull * (bitsOf (halfTurn) + 1ull));
    EXPECT_EQ (table.checked, 2ull * (bitsOf (fullTurn) + 1ull));
    EXPECT_LT (held.worst, 0.5 + 1.0e-6);
    EXPECT_LT (table.worst, 0.5 + 1.0e-6);
    expectNoneDiffer (levels, batchDiffers);
}
} // namespace
