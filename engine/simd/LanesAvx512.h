/*
 * Wraps AVX-512F registers as lane types that work on sixteen values at a time. Comparisons give a
 * sixteen-bit mask, which select, negateWhere and allTrue then consume; other operations work on
 * the lanes or on their raw bits. The double type spreads sixteen lanes over a pair of registers
 * and converts to and from the float type lane for lane. Nothing here checks the CPU, so callers
 * must already know that AVX-512F is available.
 */
#pragma once

// Only for files compiled for AVX-512F; see Lanes.h for why the types have internal linkage.
#if defined(__GNUC__) && ! defined(__clang__) && __GNUC__ < 13
    // GCC 12's AVX-512 header self-initialises its "undefined" vectors and then warns about
    // them at every use (GCC bug 105593, fixed in GCC 13).
    #pragma GCC diagnostic push
    #pragma GCC diagnostic ignored "-Wuninitialized"
    #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    #include <immintrin.h>
    #pragma GCC diagnostic pop
#else
    #include <immintrin.h>
#endif

#include "engine/simd/LanesAvx2.h"

namespace zadazor
{
namespace
{
/** Sixteen floats side by side (AVX-512F). */
struct LanesAvx512
{
    static constexpr int width = 16;
    using Narrower = LanesAvx2;
    using Ints = __m512i;
    using Mask = __mmask16;
    __m512 v;

    static LanesAvx512 load (const float* p) { return { _mm512_loadu_ps (p) }; }
    static LanesAvx512 broadcast (float x) { return { _mm512_set1_ps (x) }; }
    void store (float* p) const { _mm512_storeu_ps (p, v); }

    friend LanesAvx512 operator+ (LanesAvx512 a, LanesAvx512 b) { return { _mm512_add_ps (a.v, b.v) }; }
    friend LanesAvx512 operator- (LanesAvx512 a, LanesAvx512 b) { return { _mm512_sub_ps (a.v, b.v) }; }
    friend LanesAvx512 operator* (LanesAvx512 a, LanesAvx512 b) { return { _mm512_mul_ps (a.v, b.v) }; }
    friend LanesAvx512 operator/ (LanesAvx512 a, LanesAvx512 b) { return { _mm512_div_ps (a.v, b.v) }; }
    static LanesAvx512 sqrt (LanesAvx512 a) { return { _mm512_sqrt_ps (a.v) }; }

    // If either lane is NaN the second operand is returned, so min (NaN, 1) is 1 but min (1, NaN)
    // is NaN. The order of arguments matters, in max as well.
    static LanesAvx512 min (LanesAvx512 a, LanesAvx512 b) { return { _mm512_min_ps (a.v, b.v) }; }
    static LanesAvx512 max (LanesAvx512 a, LanesAvx512 b) { return { _mm512_max_ps (a.v, b.v) }; }

    // Bit i of the mask belongs to lane i. The comparisons are ordered, so a NaN on either side
    // leaves the bit clear.
    friend Mask operator< (LanesAvx512 a, LanesAvx512 b) { return _mm512_cmp_ps_mask (a.v, b.v, _CMP_LT_OQ); }
    friend Mask operator<= (LanesAvx512 a, LanesAvx512 b) { return _mm512_cmp_ps_mask (a.v, b.v, _CMP_LE_OQ); }
    friend Mask operator> (LanesAvx512 a, LanesAvx512 b) { return _mm512_cmp_ps_mask (a.v, b.v, _CMP_GT_OQ); }
    static LanesAvx512 select (Mask m, LanesAvx512 ifTrue, LanesAvx512 ifFalse) { return { _mm512_mask_blend_ps (m, ifFalse.v, ifTrue.v) }; }
    static bool allTrue (Mask m) { return m == 0xffff; }

    // AVX-512F has no floating-point logic; the integer forms act on the same bits.
    static LanesAvx512 flipSigns (LanesAvx512 x, LanesAvx512 signs)
    {
        // -0x7fffffff - 1 is the int with only the sign bit set. The XOR negates x where signs is
        // negative, -0.0 included: x = -3 with signs = -2 gives 3.
        const __m512i signBits = _mm512_and_si512 (_mm512_castps_si512 (signs.v), _mm512_set1_epi32 (-0x7fffffff - 1));
        return { _mm512_castsi512_ps (_mm512_xor_si512 (_mm512_castps_si512 (x.v), signBits)) };
    }

    static LanesAvx512 abs (LanesAvx512 a)
    {
        return { _mm512_castsi512_ps (_mm512_and_si512 (_mm512_castps_si512 (a.v), _mm512_set1_epi32 (0x7fffffff))) };
    }

    static LanesAvx512 negateWhere (Mask m, LanesAvx512 x)
    {
        const __m512i bits = _mm512_castps_si512 (x.v);
        return { _mm512_castsi512_ps (_mm512_mask_xor_epi32 (bits, m, bits, _mm512_set1_epi32 (-0x7fffffff - 1))) };
    }

    static Mask bitIsSet (Ints words, int bit) { return _mm512_test_epi32_mask (words, _mm512_set1_epi32 (1 << bit)); }

    Ints truncate() const { return _mm512_cvttps_epi32 (v); }
    static LanesAvx512 fromInts (Ints i) { return { _mm512_cvtepi32_ps (i) }; }

    static LanesAvx512 zeroUnlessFinite (LanesAvx512 x)
    {
        const __m512 magnitude = _mm512_castsi512_ps (_mm512_and_si512 (_mm512_castps_si512 (x.v), _mm512_set1_epi32 (0x7fffffff)));
        // NaN fails an ordered comparison and infinity exceeds the limit, so such lanes become +0.
        // Lanes that pass are taken from x, not from magnitude, and keep their sign.
        return { _mm512_maskz_mov_ps (_mm512_cmp_ps_mask (magnitude, _mm512_set1_ps (largestFinite), _CMP_LE_OQ), x.v) };
    }

    static LanesAvx512 reversed (LanesAvx512 x)
    {
        return { _mm512_permutexvar_ps (_mm512_setr_epi32 (15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), x.v) };
    }

    // Splits a positive normal x into mantissa * 2^exponent by integer arithmetic on its bits.
    // Subtracting sqrtHalf first moves the point where the exponent steps from a power of two to
    // that constant, so mantissa starts at sqrtHalf and stays below twice it.
    static void splitAtSqrtHalf (LanesAvx512 x, LanesAvx512& exponent, LanesAvx512& mantissa)
    {
        const __m512i sqrtHalf = _mm512_set1_epi32 (static_cast<int> (sqrtHalfBits));
        const __m512i offset = _mm512_sub_epi32 (_mm512_castps_si512 (x.v), sqrtHalf);
        // The arithmetic shift keeps negative exponents: x = 8 gives exponent 3 and mantissa 1,
        // and x = 0.5 gives exponent -1 and mantissa 1.
        exponent.v = _mm512_cvtepi32_ps (_mm512_srai_epi32 (offset, 23));
        mantissa.v = _mm512_castsi512_ps (_mm512_add_epi32 (_mm512_and_si512 (offset, _mm512_set1_epi32 (static_cast<int> (significandMask))), sqrtHalf));
    }

    static LanesAvx512 highPart (LanesAvx512 x)
    {
        const __m512i mask = _mm512_set1_epi32 (static_cast<int> (highPartMask));
        return { _mm512_castsi512_ps (_mm512_and_si512 (_mm512_castps_si512 (x.v), mask)) };
    }

    float largest() const
    {
        // Each step folds the upper half onto the lower: 16 lanes to 8, 4, 2, then 1. The upper
        // half is extracted as four doubles because the eight-float extract needs AVX-512DQ.
        const __m256 halves = _mm256_max_ps (_mm512_castps512_ps256 (v), _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (v), 1)));
        __m128 m = _mm_max_ps (_mm256_castps256_ps128 (halves), _mm256_extractf128_ps (halves, 1));
        m = _mm_max_ps (m, _mm_movehl_ps (m, m));
        return _mm_cvtss_f32 (_mm_max_ss (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 1, 1, 1))));
    }

    // Reads 32 floats laid out re0, im0, re1, im1 and so on. In the two-source permutes, indices 0
    // to 15 pick from a and 16 to 31 from b, so index 18 is p[18], which is re9.
    static void loadComplex (const float* p, LanesAvx512& re, LanesAvx512& im)
    {
        const __m512 a = _mm512_loadu_ps (p), b = _mm512_loadu_ps (p + 16);
        const __m512i evens = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const __m512i odds = _mm512_setr_epi32 (1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        re.v = _mm512_permutex2var_ps (a, evens, b);
        im.v = _mm512_permutex2var_ps (a, odds, b);
    }

    static void storeComplex (float* p, LanesAvx512 re, LanesAvx512 im)
    {
        const __m512i low = _mm512_setr_epi32 (0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const __m512i high = _mm512_setr_epi32 (8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
        _mm512_storeu_ps (p, _mm512_permutex2var_ps (re.v, low, im.v));
        _mm512_storeu_ps (p + 16, _mm512_permutex2var_ps (re.v, high, im.v));
    }

    // Both halves of the 32-float window are loaded whatever the offsets are. The permute uses
    // only the low five bits of each offset, so 33 would read window[1].
    static LanesAvx512 lookup (const float* window, Ints offset)
    {
        return { _mm512_permutex2var_ps (_mm512_loadu_ps (window), offset, _mm512_loadu_ps (window + 16)) };
    }
    float firstLane() const { return _mm512_cvtss_f32 (v); }

    // Transposes sixteen vectors in place: afterwards lane j of r[i] holds what lane i of r[j]
    // held. Nothing is written to r until the last loop, when all the input is already in t.
    static void transpose (LanesAvx512* r)
    {
        __m512 t[16], u[16];

        // 2 x 2, then 4 x 4 blocks within each 128-bit quarter, then the quarters themselves.
        for (int i = 0; i < 16; i += 2)
        {
            t[i] = _mm512_unpacklo_ps (r[i].v, r[i + 1].v);
            t[i + 1] = _mm512_unpackhi_ps (r[i].v, r[i + 1].v);
        }

        for (int i = 0; i < 16; i += 4)
        {
            u[i] = _mm512_shuffle_ps (t[i], t[i + 2], _MM_SHUFFLE (1, 0, 1, 0));
            u[i + 1] = _mm512_shuffle_ps (t[i], t[i + 2], _MM_SHUFFLE (3, 2, 3, 2));
            u[i + 2] = _mm512_shuffle_ps (t[i + 1], t[i + 3], _MM_SHUFFLE (1, 0, 1, 0));
            u[i + 3] = _mm512_shuffle_ps (t[i + 1], t[i + 3], _MM_SHUFFLE (3, 2, 3, 2));
        }

        for (int i = 0; i < 16; i += 8)
            for (int k = 0; k < 4; ++k)
            {
                // Gathers quarters 0 and 2 of both inputs, then 1 and 3: t[0] holds columns 0 and
                // 8 of rows 0 to 3, then the same columns of rows 4 to 7.
                t[i + k] = _mm512_shuffle_f32x4 (u[i + k], u[i + k + 4], _MM_SHUFFLE (2, 0, 2, 0));
                t[i + k + 4] = _mm512_shuffle_f32x4 (u[i + k], u[i + k + 4], _MM_SHUFFLE (3, 1, 3, 1));
            }

        for (int k = 0; k < 8; ++k)
        {
            r[k].v = _mm512_shuffle_f32x4 (t[k], t[k + 8], _MM_SHUFFLE (2, 0, 2, 0));
            r[k + 8].v = _mm512_shuffle_f32x4 (t[k], t[k + 8], _MM_SHUFFLE (3, 1, 3, 1));
        }
    }
};

/** Sixteen doubles in two AVX-512 registers, lane for lane beside LanesAvx512 (see
    LanesSse2Double). */
struct LanesAvx512Double
{
    static constexpr int width = 16;
    // low holds lanes 0 to 7 and high holds lanes 8 to 15.
    __m512d low, high;

    static LanesAvx512Double load (const double* p) { return { _mm512_loadu_pd (p), _mm512_loadu_pd (p + 8) }; }
    static LanesAvx512Double broadcast (double x) { return { _mm512_set1_pd (x), _mm512_set1_pd (x) }; }

    friend LanesAvx512Double operator+ (LanesAvx512Double a, LanesAvx512Double b) { return { _mm512_add_pd (a.low, b.low), _mm512_add_pd (a.high, b.high) }; }
    friend LanesAvx512Double operator- (LanesAvx512Double a, LanesAvx512Double b) { return { _mm512_sub_pd (a.low, b.low), _mm512_sub_pd (a.high, b.high) }; }
    friend LanesAvx512Double operator* (LanesAvx512Double a, LanesAvx512Double b) { return { _mm512_mul_pd (a.low, b.low), _mm512_mul_pd (a.high, b.high) }; }
    friend LanesAvx512Double operator/ (LanesAvx512Double a, LanesAvx512Double b) { return { _mm512_div_pd (a.low, b.low), _mm512_div_pd (a.high, b.high) }; }

    static LanesAvx512Double fromFloats (LanesAvx512 f)
    {
        const __m256 upper = _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (f.v), 1));
        return { _mm512_cvtps_pd (_mm512_castps512_ps256 (f.v)), _mm512_cvtps_pd (upper) };
    }

    LanesAvx512 toFloats() const
    {
        // The widening cast leaves the upper half undefined; the insert below fills it before the
        // value is returned.
        const __m512d lower = _mm512_castpd256_pd512 (_mm256_castps_pd (_mm512_cvtpd_ps (low)));
        return { _mm512_castpd_ps (_mm512_insertf64x4 (lower, _mm256_castps_pd (_mm512_cvtpd_ps (high)), 1)) };
    }

    // Takes the lower 32 bits of each double, which are the even words of the register pair. For
    // 2^52 + 5 that word is 5.
    LanesAvx512::Ints lowWords() const
    {
        const __m512i evens = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        return _mm512_permutex2var_epi32 (_mm512_castpd_si512 (low), evens, _mm512_castpd_si512 (high));
    }
};
} // namespace
} // namespace zadazor
