/*
 * Gives kernels written against the lane interface an eight-wide form that matches LanesPlain lane
 * by lane. Floats fill one 256-bit register; the double type spreads the same eight lanes over
 * two, so a kernel can widen with fromFloats, compute, and return through toFloats or lowWords.
 * Several AVX2 shuffles work only inside each 128-bit half, so methods that reorder lanes add a
 * step across the halves to restore memory order. Loads and stores accept unaligned pointers.
 */
#pragma once

// Only for files compiled for AVX2; see Lanes.h for why the types have internal linkage.
#include <immintrin.h>

#include "engine/simd/Lanes.h"

namespace zadazor
{
namespace
{
/** Eight floats side by side (AVX2). */
struct LanesAvx2
{
    static constexpr int width = 8;
    using Narrower = LanesSse2;
    using Ints = __m256i;
    using Mask = __m256;
    __m256 v;

    static LanesAvx2 load (const float* p) { return { _mm256_loadu_ps (p) }; }
    static LanesAvx2 broadcast (float x) { return { _mm256_set1_ps (x) }; }
    void store (float* p) const { _mm256_storeu_ps (p, v); }

    friend LanesAvx2 operator+ (LanesAvx2 a, LanesAvx2 b) { return { _mm256_add_ps (a.v, b.v) }; }
    friend LanesAvx2 operator- (LanesAvx2 a, LanesAvx2 b) { return { _mm256_sub_ps (a.v, b.v) }; }
    friend LanesAvx2 operator* (LanesAvx2 a, LanesAvx2 b) { return { _mm256_mul_ps (a.v, b.v) }; }
    friend LanesAvx2 operator/ (LanesAvx2 a, LanesAvx2 b) { return { _mm256_div_ps (a.v, b.v) }; }
    static LanesAvx2 sqrt (LanesAvx2 a) { return { _mm256_sqrt_ps (a.v) }; }

    // The instruction returns its second operand when either is NaN or both are zeros, just as a <
    // b ? a : b does, so the operands must not be swapped.
    static LanesAvx2 min (LanesAvx2 a, LanesAvx2 b) { return { _mm256_min_ps (a.v, b.v) }; }
    static LanesAvx2 max (LanesAvx2 a, LanesAvx2 b) { return { _mm256_max_ps (a.v, b.v) }; }

    // Each lane of the mask becomes all ones or all zeros; negateWhere and zeroUnlessFinite AND
    // with it, so a partial mask would corrupt their results.
    friend Mask operator< (LanesAvx2 a, LanesAvx2 b) { return _mm256_cmp_ps (a.v, b.v, _CMP_LT_OQ); }
    friend Mask operator<= (LanesAvx2 a, LanesAvx2 b) { return _mm256_cmp_ps (a.v, b.v, _CMP_LE_OQ); }
    friend Mask operator> (LanesAvx2 a, LanesAvx2 b) { return _mm256_cmp_ps (a.v, b.v, _CMP_GT_OQ); }
    // The blend takes its second argument where the mask's sign bit is set, hence ifFalse first.
    static LanesAvx2 select (Mask m, LanesAvx2 ifTrue, LanesAvx2 ifFalse) { return { _mm256_blendv_ps (ifFalse.v, ifTrue.v, m) }; }
    static bool allTrue (Mask m) { return _mm256_movemask_ps (m) == 0xff; }

    static LanesAvx2 abs (LanesAvx2 a) { return { _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a.v) }; }
    static LanesAvx2 negateWhere (Mask m, LanesAvx2 x) { return { _mm256_xor_ps (x.v, _mm256_and_ps (m, _mm256_set1_ps (-0.0f))) }; }
    static Mask bitIsSet (Ints words, int bit)
    {
        const __m256i b = _mm256_set1_epi32 (1 << bit);
        // Comparing with b rather than with zero makes a set bit give a full lane of ones.
        return _mm256_castsi256_ps (_mm256_cmpeq_epi32 (_mm256_and_si256 (words, b), b));
    }

    Ints truncate() const { return _mm256_cvttps_epi32 (v); }
    static LanesAvx2 fromInts (Ints i) { return { _mm256_cvtepi32_ps (i) }; }

    static LanesAvx2 flipSigns (LanesAvx2 x, LanesAvx2 signs)
    {
        return { _mm256_xor_ps (x.v, _mm256_and_ps (signs.v, _mm256_set1_ps (-0.0f))) };
    }

    static LanesAvx2 zeroUnlessFinite (LanesAvx2 x)
    {
        const __m256 magnitude = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), x.v);
        // NaN fails the ordered comparison and infinity exceeds the bound; the AND with zeros then
        // leaves +0.
        return { _mm256_and_ps (_mm256_cmp_ps (magnitude, _mm256_set1_ps (largestFinite), _CMP_LE_OQ), x.v) };
    }

    static LanesAvx2 reversed (LanesAvx2 x)
    {
        // The permute crosses the 128-bit halves, which an in-half shuffle could not; lane 0
        // receives lane 7.
        return { _mm256_permutevar8x32_ps (x.v, _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0)) };
    }

    static void splitAtSqrtHalf (LanesAvx2 x, LanesAvx2& exponent, LanesAvx2& mantissa)
    {
        const __m256i sqrtHalf = _mm256_set1_epi32 (static_cast<int> (sqrtHalfBits));
        const __m256i offset = _mm256_sub_epi32 (_mm256_castps_si256 (x.v), sqrtHalf);
        // The shift must be arithmetic, so that inputs below sqrt 1/2 get negative exponents. For
        // x = 0.5 the offset is 0xffcafb0d, which shifts to -1, and its low 23 bits plus sqrtHalf
        // give 0x3f800000, a mantissa of 1.
        exponent.v = _mm256_cvtepi32_ps (_mm256_srai_epi32 (offset, 23));
        mantissa.v = _mm256_castsi256_ps (_mm256_add_epi32 (_mm256_and_si256 (offset, _mm256_set1_epi32 (static_cast<int> (significandMask))), sqrtHalf));
    }

    static LanesAvx2 highPart (LanesAvx2 x)
    {
        return { _mm256_and_ps (x.v, _mm256_castsi256_ps (_mm256_set1_epi32 (static_cast<int> (highPartMask)))) };
    }

    float largest() const
    {
        // Folds eight lanes to four, then two, then one.
        __m128 m = _mm_max_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
        m = _mm_max_ps (m, _mm_movehl_ps (m, m));
        return _mm_cvtss_f32 (_mm_max_ss (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 1, 1, 1))));
    }

    static void loadComplex (const float* p, LanesAvx2& re, LanesAvx2& im)
    {
        const __m256 a = _mm256_loadu_ps (p), b = _mm256_loadu_ps (p + 8);
        // Within each 128-bit half the parts come out in order 0 1 4 5 | 2 3 6 7.
        const __m256 reMixed = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
        const __m256 imMixed = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
        // Moves 64-bit units in the order 0, 2, 1, 3, turning 0 1 4 5 | 2 3 6 7 into 0 to 7.
        re.v = _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (reMixed), _MM_SHUFFLE (3, 1, 2, 0)));
        im.v = _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (imMixed), _MM_SHUFFLE (3, 1, 2, 0)));
    }

    static void storeComplex (float* p, LanesAvx2 re, LanesAvx2 im)
    {
        // The unpacks leave pairs 0 1 | 4 5 in low and 2 3 | 6 7 in high; joining the lower
        // halves, then the upper ones, restores the order.
        const __m256 low = _mm256_unpacklo_ps (re.v, im.v), high = _mm256_unpackhi_ps (re.v, im.v);
        _mm256_storeu_ps (p, _mm256_permute2f128_ps (low, high, 0x20));
        _mm256_storeu_ps (p + 8, _mm256_permute2f128_ps (low, high, 0x31));
    }

    static LanesAvx2 lookup (const float* window, Ints offset)
    {
        // Each permute reads the low three bits of the offset; bit 3, moved to the sign, picks
        // the half of the window.
        const __m256 low = _mm256_permutevar8x32_ps (_mm256_loadu_ps (window), offset);
        const __m256 high = _mm256_permutevar8x32_ps (_mm256_loadu_ps (window + 8), offset);
        // Offset 11 has low bits 3, so the candidates are window[3] and window[11]; bit 3 is set
        // and selects the latter. Higher bits are ignored, so -1 reads window[15]. All 16 floats
        // are loaded whatever the offsets.
        return { _mm256_blendv_ps (low, high, _mm256_castsi256_ps (_mm256_slli_epi32 (offset, 28))) };
    }
    float firstLane() const { return _mm256_cvtss_f32 (v); }

    static void transpose (LanesAvx2* r)
    {
        __m256 t[8], u[8];

        for (int i = 0; i < 8; i += 2)
        {
            // With rows a, b, ..., t[0] becomes a0 b0 a1 b1 | a4 b4 a5 b5. Every row is read here
            // before any is overwritten, which lets the transpose work in place.
            t[i] = _mm256_unpacklo_ps (r[i].v, r[i + 1].v);
            t[i + 1] = _mm256_unpackhi_ps (r[i].v, r[i + 1].v);
        }

        for (int i = 0; i < 8; i += 4)
        {
            // Joins pairs from four rows: u[0] is a0 b0 c0 d0 | a4 b4 c4 d4, so u[i] holds columns
            // i and i + 4 of its group.
            u[i] = _mm256_shuffle_ps (t[i], t[i + 2], _MM_SHUFFLE (1, 0, 1, 0));
            u[i + 1] = _mm256_shuffle_ps (t[i], t[i + 2], _MM_SHUFFLE (3, 2, 3, 2));
            u[i + 2] = _mm256_shuffle_ps (t[i + 1], t[i + 3], _MM_SHUFFLE (1, 0, 1, 0));
            u[i + 3] = _mm256_shuffle_ps (t[i + 1], t[i + 3], _MM_SHUFFLE (3, 2, 3, 2));
        }

        for (int i = 0; i < 4; ++i)
        {
            // The lower halves of both groups make column i, the upper halves column i + 4.
            r[i].v = _mm256_permute2f128_ps (u[i], u[i + 4], 0x20);
            r[i + 4].v = _mm256_permute2f128_ps (u[i], u[i + 4], 0x31);
        }
    }
};

/** Eight doubles in two AVX registers, lane for lane beside LanesAvx2 (see LanesSse2Double). */
struct LanesAvx2Double
{
    static constexpr int width = 8;
    __m256d low, high;

    static LanesAvx2Double load (const double* p) { return { _mm256_loadu_pd (p), _mm256_loadu_pd (p + 4) }; }
    static LanesAvx2Double broadcast (double x) { return { _mm256_set1_pd (x), _mm256_set1_pd (x) }; }

    friend LanesAvx2Double operator+ (LanesAvx2Double a, LanesAvx2Double b) { return { _mm256_add_pd (a.low, b.low), _mm256_add_pd (a.high, b.high) }; }
    friend LanesAvx2Double operator- (LanesAvx2Double a, LanesAvx2Double b) { return { _mm256_sub_pd (a.low, b.low), _mm256_sub_pd (a.high, b.high) }; }
    friend LanesAvx2Double operator* (LanesAvx2Double a, LanesAvx2Double b) { return { _mm256_mul_pd (a.low, b.low), _mm256_mul_pd (a.high, b.high) }; }
    friend LanesAvx2Double operator/ (LanesAvx2Double a, LanesAvx2Double b) { return { _mm256_div_pd (a.low, b.low), _mm256_div_pd (a.high, b.high) }; }

    static LanesAvx2Double fromFloats (LanesAvx2 f)
    {
        return { _mm256_cvtps_pd (_mm256_castps256_ps128 (f.v)), _mm256_cvtps_pd (_mm256_extractf128_ps (f.v, 1)) };
    }

    // The upper half is the first argument of the set, so high precedes low.
    LanesAvx2 toFloats() const { return { _mm256_set_m128 (_mm256_cvtpd_ps (high), _mm256_cvtpd_ps (low)) }; }

    LanesAvx2::Ints lowWords() const
    {
        // Within each 128-bit half the words come out in order 0 1 4 5 | 2 3 6 7.
        const __m256 mixed = _mm256_shuffle_ps (_mm256_castpd_ps (low), _mm256_castpd_ps (high), _MM_SHUFFLE (2, 0, 2, 0));
        // After a sum with roundingBias these words hold the rounded integer in two's complement,
        // the vector counterpart of lowBits in SinCos.cpp.
        return _mm256_castpd_si256 (_mm256_permute4x64_pd (_mm256_castps_pd (mixed), _MM_SHUFFLE (3, 1, 2, 0)));
    }
};
} // namespace
} // namespace zadazor
