#pragma once

// The transform's butterfly passes, written once for any lane type of engine/simd. Included
// only by the files that instantiate them, each for its own instruction set; everything
// here has internal linkage for the reason given in engine/simd/Lanes.h.

#include "engine/EngineDimensions.h"
#include "engine/kernels/TransformKernels.h"

#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)
    // The loops over a kernel's few registers must unroll, so that those stay registers.
    #define ZADAZOR_UNROLL _Pragma ("GCC unroll 16")
#else
    #define ZADAZOR_UNROLL
#endif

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

/**
    The butterflies at offset j of `stages` consecutive stages, spans h, 2h, 4h ..., within
    one block of 2^stages h values, keeping the values between the stages in registers. The
    results go back to the split arrays, or, for the last stages of the transform, straight
    to the interleaved complex buffer.
*/
template <int stages, typename T>
inline void stagesAt (float* re, float* im, float* interleaved, const FftTables& tables, int h, int j, T sign)
{
    constexpr int count = 1 << stages;
    T r[count], i[count];

    ZADAZOR_UNROLL
    for (int q = 0; q < count; ++q)
        r[q] = T::load (re + j + q * h), i[q] = T::load (im + j + q * h);

    ZADAZOR_UNROLL
    for (int s = 0; s < stages; ++s)
    {
        const int span = h << s;

        ZADAZOR_UNROLL
        for (int q = 0; q < count; ++q)
            if ((q & (1 << s)) == 0)
            {
                // Offset of the butterfly within its block of 2 span values.
                const int offset = j + (q & ((1 << s) - 1)) * h;
                butterfly (r[q], i[q], r[q + (1 << s)], i[q + (1 << s)],
                           T::load (tables.stageTwiddleRe + span + offset),
                           sign * T::load (tables.stageTwiddleIm + span + offset));
            }
    }

    ZADAZOR_UNROLL
    for (int q = 0; q < count; ++q)
    {
        if (interleaved != nullptr)
            T::storeComplex (interleaved + 2 * (j + q * h), r[q], i[q]);
        else
            r[q].store (re + j + q * h), i[q].store (im + j + q * h);
    }
}

/** One pass of `stages` stages from span h on; `interleaved` is set for the last pass. */
template <int stages, typename T>
inline void stagesFrom (int h, float* re, float* im, float* interleaved, const FftTables& tables, T sign)
{
    constexpr int width = T::width;
    const int block = h << stages;

    for (int start = 0; start < frameSize; start += block)
        for (int j = 0; j < h; j += width)
            stagesAt<stages> (re + start, im + start, interleaved == nullptr ? nullptr : interleaved + 2 * start,
                              tables, h, j, sign);
}

/**
    The whole transform at the width of T.

    Bit reversal places x[rev(p)] at position p. Writing p = W b + j with j below the width
    W, rev(p) = rev(j) + rev(W b), so for a fixed j the blocks b whose rev(W b) are W
    consecutive numbers read W consecutive inputs. The first pass loads those as lanes,
    runs the stages that stay inside blocks of W (spans 1 .. W / 2) across the lanes, where
    each twiddle is the same for all lanes, and transposes each W x W tile into the natural
    order. The wider stages then run up to three at a time on W neighbouring butterflies, and the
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

        ZADAZOR_UNROLL
        for (int j = 0; j < width; ++j)
            T::loadComplex (interleaved + 2 * (bitReverse[j] + width * g), rows[j], cols[j]);

        ZADAZOR_UNROLL
        for (int h = 1; h < width; h *= 2)
            ZADAZOR_UNROLL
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

        ZADAZOR_UNROLL
        for (int lane = 0; lane < width; ++lane)
        {
            const int block = bitReverse[width * (width * g + lane)];
            rows[lane].store (re + width * block);
            cols[lane].store (im + width * block);
        }
    }

    // Three stages at a time keep 16 vectors and their twiddles in registers; the stages
    // left over at the end run as a pair or alone.
    int h = width;
    for (; 8 * h <= frameSize; h *= 8)
        stagesFrom<3> (h, re, im, 8 * h == frameSize ? interleaved : nullptr, tables, lanesSign);

    if (4 * h == frameSize)
        stagesFrom<2> (h, re, im, interleaved, tables, lanesSign);
    else if (2 * h == frameSize)
        stagesFrom<1> (h, re, im, interleaved, tables, lanesSign);
}
} // namespace
} // namespace zadazor
