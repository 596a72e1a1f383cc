#pragma once

// The per-bin passes of the blur and the held resynthesis, written once for any lane type of
// engine/simd. Included only by the files that instantiate them, each for its own
// instruction set; everything here has internal linkage for the reason given in
// engine/simd/Lanes.h. Where a run does not fill a whole vector, the scalar definitions
// (compiled for the baseline) finish it.

#include "engine/kernels/BinKernels.h"
#include "engine/kernels/BlurBin.h"
#include "engine/maths/ExactReduction.h"
#include "engine/maths/PhaseWrap.h"
#include "engine/maths/SinCos.h"

namespace zadazor
{
namespace
{
constexpr int widestVector = 16;

/** Lane i holds i: the bin offsets within a vector. */
constexpr float laneOffsets[widestVector] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };

/** cosSin of T::width phases at a time, in double lanes D beside the float lanes T. */
template <typename T, typename D>
void cosSinLanes (const float* thetas, Complex* rotors, int count) noexcept
{
    const D scale = D::broadcast (twoOverPi), bias = D::broadcast (roundingBias);
    const D high = D::broadcast (halfPiHigh), low = D::broadcast (halfPiLow), one = D::broadcast (1.0);
    int k = 0;

    for (; k + T::width <= count; k += T::width)
    {
        const D x = D::fromFloats (T::load (thetas + k));
        const D shifted = x * scale + bias;
        const D n = shifted - bias;
        const D r = (x - n * high) - n * low;
        const D z = r * r;

        D s = D::broadcast (sinCoefficients[sinTerms - 1]);
        for (int i = sinTerms - 2; i >= 0; --i)
            s = D::broadcast (sinCoefficients[i]) + z * s;

        D c = D::broadcast (cosCoefficients[cosTerms - 1]);
        for (int i = cosTerms - 2; i >= 0; --i)
            c = D::broadcast (cosCoefficients[i]) + z * c;

        const T sinR = (r * (one + z * s)).toFloats();
        const T cosR = (one + z * c).toFloats();

        // Quadrant bit 0 swaps sine and cosine; the sine is negative where bit 1 is set, the
        // cosine where exactly one of the two is.
        const auto quadrant = shifted.lowWords();
        const auto odd = T::bitIsSet (quadrant, 0);
        const auto halfTurn = T::bitIsSet (quadrant, 1);
        const T sinTheta = T::negateWhere (halfTurn, T::select (odd, cosR, sinR));
        const T cosTheta = T::negateWhere (odd, T::negateWhere (halfTurn, T::select (odd, sinR, cosR)));
        T::storeComplex (reinterpret_cast<float*> (rotors + k), cosTheta, sinTheta);
    }

    for (; k < count; ++k)
        rotors[k] = cosSin (thetas[k]);
}

/** advancePhases T::width phases at a time; groups with a phase outside the exactly reduced
    range (or NaN) go to wrapPhase one by one. */
template <typename T, typename D>
void advancePhasesLanes (float* phases, const float* steps, float ratio, int count) noexcept
{
    const T ratioLanes = T::broadcast (ratio), range = T::broadcast (phaseWrapRange);
    const D period = D::broadcast (static_cast<double> (twoPi)), bias = D::broadcast (roundingBias);
    int k = 0;

    for (; k + T::width <= count; k += T::width)
    {
        const T phase = ratioLanes * T::load (steps + k) + T::load (phases + k);
        const T a = T::abs (phase);

        if (! T::allTrue (a <= range))
        {
            float lanes[T::width];
            phase.store (lanes);
            for (int lane = 0; lane < T::width; ++lane)
                phases[k + lane] = wrapPhase (lanes[lane]);
            continue;
        }

        const D magnitude = D::fromFloats (a);
        const D n = (magnitude / period + bias) - bias;
        T::flipSigns ((magnitude - n * period).toFloats(), phase).store (phases + k);
    }

    for (; k < count; ++k)
        phases[k] = wrapPhase (ratio * steps[k] + phases[k]);
}

/** blurBin for T::width bins at a time. The padded sums give every window the
    sums of the bins it covers; only the divisors, the numbers of those bins, differ from lane
    to lane near the ends. */
template <typename T, typename D>
int blurBinsLanes (const BlurShape& shape, const Complex* in, Complex* out, int first, int end) noexcept
{
    static_assert (T::width <= widestVector, "an offset for every lane");
    const double* const sums = shape.powerPrefix;
    const int radius = shape.radius;
    const auto r = static_cast<float> (radius);
    const T offsets = T::load (laneOffsets), none = T::broadcast (0.0f), all = T::broadcast (static_cast<float> (numBins));
    const D frac = D::broadcast (static_cast<double> (shape.frac));
    const T amount = T::broadcast (shape.amount), silent = T::broadcast (silentBinPower);
    int k = first;

    for (; k + T::width <= end; k += T::width)
    {
        T re, im;
        T::loadComplex (reinterpret_cast<const float*> (in + k), re, im);
        const T p = re * re + im * im;

        const T bin = T::broadcast (static_cast<float> (k)) + offsets;
        const T innerCount = T::min (bin + T::broadcast (r + 1.0f), all) - T::max (bin - T::broadcast (r), none);
        const T outerCount = T::min (bin + T::broadcast (r + 2.0f), all) - T::max (bin - T::broadcast (r + 1.0f), none);
        const D inner = (D::load (sums + k + radius + 1) - D::load (sums + k - radius)) / D::fromFloats (innerCount);
        const D outer = (D::load (sums + k + radius + 2) - D::load (sums + k - radius - 1)) / D::fromFloats (outerCount);
        const T target = (inner + (outer - inner) * frac).toFloats();

        // max (none, x) keeps x unless x < 0, like std::max (x, 0.0f), NaN included.
        const T t = T::max (none, p + (target - p) * amount);
        const T scale = T::sqrt (t / p);
        const auto loud = p > silent;
        T::storeComplex (reinterpret_cast<float*> (out + k), T::select (loud, re * scale, T::sqrt (t)),
                         T::select (loud, im * scale, none));
    }

    return k;
}

/** BinKernels::rotateAndTranspose, T::width bins at a time. */
template <typename T>
void rotateAndTransposeLanes (const Complex* bins, const Complex* rotors, float* sourceRe, float* sourceIm,
                              Complex* target, float ratio, float gain) noexcept
{
    static_assert (T::width <= widestVector, "an offset for every lane");
    static_assert (nyquistBin % T::width == 0, "bins 1 .. nyquistBin fill whole vectors");
    static_assert (numBins + 2 * T::width <= rotatedBinsSize, "a look-up window ends inside the rotated bins");
    const auto* const in = reinterpret_cast<const float*> (bins);
    const auto* const turns = reinterpret_cast<const float*> (rotors);
    auto* const out = reinterpret_cast<float*> (target);

    // The vectors run up to the Nyquist bin, whose entries are then set to 0.
    for (int k = 1; k <= nyquistBin; k += T::width)
    {
        T re, im, c, s;
        T::loadComplex (in + 2 * k, re, im);
        T::loadComplex (turns + 2 * k, c, s);
        (re * c - im * s).store (sourceRe + k);
        (re * s + im * c).store (sourceIm + k);
    }

    sourceRe[0] = sourceIm[0] = sourceRe[nyquistBin] = sourceIm[nyquistBin] = 0.0f;

    const T ratioLanes = T::broadcast (ratio), gainLanes = T::broadcast (gain);
    const T end = T::broadcast (static_cast<float> (nyquistBin)), zero = T::broadcast (0.0f);
    const T offsets = T::load (laneOffsets);

    for (int k = 1; k <= nyquistBin; k += T::width)
    {
        // Positions at or beyond the Nyquist bin, or not finite, read nothing: they are
        // replaced by 0 before the conversion, and their result by 0 after it.
        const T s = (T::broadcast (static_cast<float> (k)) + offsets) / ratioLanes;
        const auto inside = s < end;
        const T position = T::select (inside, s, zero);
        const T whole = T::fromInts (position.truncate());
        const T f = position - whole;

        // Positions rise along the lanes (those inside first), so lane 0 has the lowest source
        // bin. At a ratio of 0.5 or more a vector's positions span at most 2 (width - 1) plus
        // two roundings (each under 2^-12), so every lane's bin lies within 2 width - 1 of lane
        // 0's, and the lanes find their two neighbours among the 2 width bins from there. The
        // look-up wraps around its window, so lanes outside read some bin of it, then 0.
        const auto base = static_cast<int> (whole.firstLane());
        const auto offset = (whole - T::broadcast (static_cast<float> (base))).truncate();
        const T lowerRe = T::lookup (sourceRe + base, offset), upperRe = T::lookup (sourceRe + base + 1, offset);
        const T lowerIm = T::lookup (sourceIm + base, offset), upperIm = T::lookup (sourceIm + base + 1, offset);
        T::storeComplex (out + 2 * k, T::select (inside, ((upperRe - lowerRe) * f + lowerRe) * gainLanes, zero),
                         T::select (inside, ((upperIm - lowerIm) * f + lowerIm) * gainLanes, zero));
    }

    out[0] = out[1] = out[2 * nyquistBin] = out[2 * nyquistBin + 1] = 0.0f;
}

/** The kernel table of one width. */
template <typename T, typename D>
constexpr BinKernels binKernelsOf()
{
    return { &cosSinLanes<T, D>, &advancePhasesLanes<T, D>, &blurBinsLanes<T, D>, &rotateAndTransposeLanes<T> };
}
} // namespace
} // namespace zadazor
