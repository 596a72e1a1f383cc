#pragma once

// The live path's loops, written once for any lane type of engine/simd. Included only by the
// files that instantiate them, each for its own instruction set; everything here has
// internal linkage for the reason given in engine/simd/Lanes.h.

#include "engine/EngineDimensions.h"
#include "engine/kernels/LiveKernels.h"
#include "engine/maths/Log10Lanes.h"
#include "engine/simd/Lanes.h"

#include <cstdint>

namespace zadazor
{
namespace
{
/** Calls step (T {}, i) for i = 0, W, 2W .. while W values fit in count, then
    step (LanesPlain {}, i) for each value left over. */
template <typename T, typename Step>
inline void inLanes (int count, Step&& step)
{
    int i = 0;

    for (; i + T::width <= count; i += T::width)
        step (T {}, i);

    for (; i < count; ++i)
        step (LanesPlain {}, i);
}

/** Negative zeros where a bin is negated in centred form: every other lane from offset 1,
    for split bins loaded from offset 0 or 1, and every other pair from offset 2, for
    interleaved bins loaded from offset 0 .. 3. */
alignas (64) constexpr float oddLaneSigns[] = { 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f,
                                                -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f };
alignas (64) constexpr float oddPairSigns[] = { 0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 0.0f, -0.0f, -0.0f,
                                                0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 0.0f, -0.0f, -0.0f };

template <typename T>
void windowRun (const float* ring, const float* window, float* frame, int count) noexcept
{
    inLanes<T> (count, [=] (auto lanes, int i) {
        using L = decltype (lanes);
        L::storeComplex (frame + 2 * i, L::load (ring + i) * L::load (window + i), L::broadcast (0.0f));
    });
}

template <typename T>
void overlapAddRun (float* ring, const float* window, const float* frame, float scale, int count) noexcept
{
    inLanes<T> (count, [=] (auto lanes, int i) {
        using L = decltype (lanes);
        L re, im;
        L::loadComplex (frame + 2 * i, re, im);
        (L::load (ring + i) + (L::load (window + i) * re) * L::broadcast (scale)).store (ring + i);
    });
}

template <typename T>
void exchangeRun (float* input, float* output, float* samples, const float* mix, float bound, int count) noexcept
{
    inLanes<T> (count, [=] (auto lanes, int i) {
        using L = decltype (lanes);
        const L dry = L::load (input + i);
        const L wet = L::load (output + i);
        const L finite = L::zeroUnlessFinite (L::load (samples + i));
        L::min (L::max (finite, L::broadcast (-bound)), L::broadcast (bound)).store (input + i);
        L::broadcast (0.0f).store (output + i);
        (dry + (wet - dry) * L::load (mix + i)).store (samples + i);
    });
}

template <typename T>
void centre (const float* bins, float* live, float* previous) noexcept
{
    inLanes<T> (2 * numBins, [=] (auto lanes, int f) {
        using L = decltype (lanes);
        L::load (live + f).store (previous + f);
        L::flipSigns (L::load (bins + f), L::load (oddPairSigns + (f & 3))).store (live + f);
    });
}

/** Bins k .. k + L::width - 1 of the blend, back out of centred form, split into parts. */
template <typename L>
inline void blendAt (const float* bins, const float* held, int k, float w, bool liveSounds, bool heldSounds, L& re, L& im)
{
    re = im = L::broadcast (0.0f);

    if (liveSounds)
    {
        const L liveWeight = L::broadcast (1.0f - w);
        L::loadComplex (bins + 2 * k, re, im);
        re = re * liveWeight;
        im = im * liveWeight;
    }

    if (heldSounds)
    {
        const L heldWeight = L::broadcast (w);
        L heldRe, heldIm;
        L::loadComplex (held + 2 * k, heldRe, heldIm);
        re = re + heldWeight * heldRe;
        im = im + heldWeight * heldIm;
    }

    const L signs = L::load (oddLaneSigns + (k & 1));
    re = L::flipSigns (re, signs);
    im = L::flipSigns (im, signs);
}

template <typename T>
void synthesise (float* bins, const float* held, float w, bool liveSounds, bool heldSounds) noexcept
{
    // Bins 0 and nyquist have no mirror image and keep no imaginary part.
    const int unmirrored[] = { 0, nyquistBin };

    for (const int k : unmirrored)
    {
        LanesPlain re, im;
        blendAt (bins, held, k, w, liveSounds, heldSounds, re, im);
        LanesPlain::storeComplex (bins + 2 * k, re, LanesPlain::broadcast (0.0f));
    }

    // Each run of bins is written, and its conjugates in reverse order below the top.
    inLanes<T> (nyquistBin - 1, [=] (auto lanes, int i) {
        using L = decltype (lanes);
        const int k = 1 + i;
        L re, im;
        blendAt (bins, held, k, w, liveSounds, heldSounds, re, im);
        L::storeComplex (bins + 2 * k, re, im);
        L::storeComplex (bins + 2 * (frameSize - k - L::width + 1), L::reversed (re),
                         L::flipSigns (L::reversed (im), L::broadcast (-0.0f)));
    });
}

/** The largest of 0 and powers[first .. end - 1]. A power is +0, positive or NaN, and
    max (p, m) keeps m when p is NaN, so the largest does not depend on the order the bins
    are compared in, nor on comparing one twice: runs of lanes may overlap. */
template <typename T>
inline float peakOf (const float* powers, int first, int end)
{
    const int count = end - first;

    if (count <= 3)
    {
        const LanesPlain zero = LanesPlain::broadcast (0.0f);
        const LanesPlain a = LanesPlain::max (LanesPlain::load (powers + first), zero);
        const LanesPlain b = LanesPlain::max (LanesPlain::load (powers + first + count / 2), a);
        return LanesPlain::max (LanesPlain::load (powers + end - 1), b).v;
    }

    if constexpr (T::width > 1)
        if (count < T::width)
            return peakOf<typename T::Narrower> (powers, first, end);

    T m = T::broadcast (0.0f);
    for (int b = first; b + T::width <= end; b += T::width)
        m = T::max (T::load (powers + b), m);

    return T::max (T::load (powers + end - T::width), m).largest();
}

template <typename T>
void bandPeaks (const float* left, const float* right, float* powers,
                const std::int32_t* starts, const std::int32_t* ends, float* peaks) noexcept
{
    inLanes<T> (numBins, [=] (auto lanes, int b) {
        using L = decltype (lanes);
        L leftRe, leftIm, rightRe, rightIm;
        L::loadComplex (left + 2 * b, leftRe, leftIm);
        L::loadComplex (right + 2 * b, rightRe, rightIm);
        const L sum = (leftRe * leftRe + leftIm * leftIm) + (rightRe * rightRe + rightIm * rightIm);
        (L::broadcast (0.5f) * sum).store (powers + b);
    });

    for (int band = 0; band < numBands; ++band)
        peaks[band] = peakOf<T> (powers, starts[band], ends[band]);
}

template <typename T>
void log10Run (const float* values, float* logs, int count) noexcept
{
    inLanes<T> (count, [=] (auto lanes, int k) {
        using L = decltype (lanes);
        log10Lanes (L::load (values + k)).store (logs + k);
    });
}

/** The table of the kernels at the width of T. */
template <typename T>
constexpr LiveKernels liveKernelsOf()
{
    return { windowRun<T>, overlapAddRun<T>, exchangeRun<T>, centre<T>, synthesise<T>, bandPeaks<T>, log10Run<T> };
}
} // namespace
} // namespace zadazor
