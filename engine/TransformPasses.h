#pragma once

// The transform's butterfly passes, written once for any lane type of engine/simd. Included
// only by the files that instantiate them, each for its own instruction set; everything
// here has internal linkage for the reason given in engine/simd/Lanes.h.

#include "engine/EngineDimensions.h"
#include "engine/TransformKernels.h"

#include <cstdint>

namespace zadazor
{
namespace
{
/** One radix-2 butterfly: with t = w b = (bRe wRe - bIm wIm, bRe wIm + bIm wRe),
    b = a - t and a = a + t. */
template <typename T>
inline void butterfly (T& aRe, T& aIm, T& bRe, T& bIm, T wRe, T wIm)
{
    const T tRe = bRe * wRe - bIm * wIm;
    const T tIm = bRe * wIm + bIm * wRe;
    bRe = aRe - tRe;
    bIm = aIm - tIm;
    aRe = aRe + tRe;
    aIm = aIm + tIm;
}

/** The butterflies at offset j of two consecutive stages, spans h and 2h, within one block
    of 4h values, keeping the values between the stages in registers. */
template <typename T>
inline void stagePairAt (float* re, float* im, const FftTables& tables, int h, int j, T sign)
{
    T r0 = T::load (re + j), r1 = T::load (re + j + h), r2 = T::load (re + j + 2 * h), r3 = T::load (re + j + 3 * h);
    T i0 = T::load (im + j), i1 = T::load (im + j + h), i2 = T::load (im + j + 2 * h), i3 = T::load (im + j + 3 * h);

    const float* const w1Re = tables.stageTwiddleRe + h;
    const float* const w1Im = tables.stageTwiddleIm + h;
    const float* const w2Re = tables.stageTwiddleRe + 2 * h;
    const float* const w2Im = tables.stageTwiddleIm + 2 * h;

    const T aRe = T::load (w1Re + j), aIm = sign * T::load (w1Im + j);
    butterfly (r0, i0, r1, i1, aRe, aIm);
    butterfly (r2, i2, r3, i3, aRe, aIm);
    butterfly (r0, i0, r2, i2, T::load (w2Re + j), sign * T::load (w2Im + j));
    butterfly (r1, i1, r3, i3, T::load (w2Re + j + h), sign * T::load (w2Im + j + h));

    r0.store (re + j), r1.store (re + j + h), r2.store (re + j + 2 * h), r3.store (re + j + 3 * h);
    i0.store (im + j), i1.store (im + j + h), i2.store (im + j + 2 * h), i3.store (im + j + 3 * h);
}

/** stagePairAt for the last two stages (h = frameSize / 4), its results written straight
    back as interleaved complex values. */
template <typename T>
inline void lastStagePairAt (float* interleaved, const float* re, const float* im, const FftTables& tables, int j, T sign)
{
    constexpr int h = frameSize / 4;
    T r[4], i[4];
    for (int q = 0; q < 4; ++q)
        r[q] = T::load (re + j + q * h), i[q] = T::load (im + j + q * h);

    const T aRe = T::load (tables.stageTwiddleRe + h + j), aIm = sign * T::load (tables.stageTwiddleIm + h + j);
    butterfly (r[0], i[0], r[1], i[1], aRe, aIm);
    butterfly (r[2], i[2], r[3], i[3], aRe, aIm);
    butterfly (r[0], i[0], r[2], i[2], T::load (tables.stageTwiddleRe + 2 * h + j), sign * T::load (tables.stageTwiddleIm + 2 * h + j));
    butterfly (r[1], i[1], r[3], i[3], T::load (tables.stageTwiddleRe + 3 * h + j), sign * T::load (tables.stageTwiddleIm + 3 * h + j));

    for (int q = 0; q < 4; ++q)
        T::storeComplex (interleaved + 2 * (j + q * h), r[q], i[q]);
}

/** The butterfly at offset j of the last stage (span frameSize / 2), its results written
    straight back as interleaved complex values. */
template <typename T>
inline void lastStageAt (float* interleaved, const float* re, const float* im, const FftTables& tables, int j, T sign)
{
    constexpr int h = frameSize / 2;
    T r0 = T::load (re + j), r1 = T::load (re + j + h);
    T i0 = T::load (im + j), i1 = T::load (im + j + h);
    butterfly (r0, i0, r1, i1, T::load (tables.stageTwiddleRe + h + j), sign * T::load (tables.stageTwiddleIm + h + j));
    T::storeComplex (interleaved + 2 * j, r0, i0);
    T::storeComplex (interleaved + 2 * (j + h), r1, i1);
}

/**
    The whole transform at the width of T.

    Bit reversal places x[rev(p)] at position p. Writing p = W b + j with j below the width
    W, rev(p) = rev(j) + rev(W b), so for a fixed j the blocks b whose rev(W b) are W
    consecutive numbers read W consecutive inputs. The first pass loads those as lanes,
    runs the stages that stay inside blocks of W (spans 1 .. W / 2) across the lanes, where
    each twiddle is the same for all lanes, and transposes each W x W tile into the natural
    order. The wider stages then run two at a time on W neighbouring butterflies, and the
    last stage writes the interleaved result. Every butterfly performs exactly the operations
    of the plain stage-by-stage order, so every width gives the same bits.
*/
template <typename T>
void runTransform (float* interleaved, float* re, float* im, const FftTables& tables, float sign)
{
    constexpr int width = T::width;
    constexpr int groups = frameSize / (width * width);
    const std::int32_t* const bitReverse = tables.bitReverse;
    const T lanesSign = T::broadcast (sign);

    for (int g = 0; g < groups; ++g)
    {
        T rows[width], cols[width];

        for (int j = 0; j < width; ++j)
            T::loadComplex (interleaved + 2 * (bitReverse[j] + width * g), rows[j], cols[j]);

        for (int h = 1; h < width; h *= 2)
            for (int j = 0; j < width; ++j)
                if ((j & h) == 0)
                {
                    const int twiddle = h + (j & (h - 1));
                    butterfly (rows[j], cols[j], rows[j + h], cols[j + h],
                               T::broadcast (tables.stageTwiddleRe[twiddle]),
                               lanesSign * T::broadcast (tables.stageTwiddleIm[twiddle]));
                }

        T::transpose (rows);
        T::transpose (cols);

        for (int lane = 0; lane < width; ++lane)
        {
            const int block = bitReverse[width * (width * g + lane)];
            rows[lane].store (re + width * block);
            cols[lane].store (im + width * block);
        }
    }

    int h = width;

    for (; 4 * h < frameSize; h *= 4)
        for (int start = 0; start < frameSize; start += 4 * h)
            for (int j = 0; j < h; j += width)
                stagePairAt (re + start, im + start, tables, h, j, lanesSign);

    if (4 * h == frameSize)
    {
        for (int j = 0; j < h; j += width)
            lastStagePairAt (interleaved, re, im, tables, j, lanesSign);
        return;
    }

    for (int j = 0; j < frameSize / 2; j += width)
        lastStageAt (interleaved, re, im, tables, j, lanesSign);
}
} // namespace
} // namespace zadazor
