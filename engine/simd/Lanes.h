#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    #include <emmintrin.h>
    #define ZADAZOR_HAVE_SSE2_LANES 1
#else
    #define ZADAZOR_HAVE_SSE2_LANES 0
#endif

namespace zadazor
{
// Lane types have internal linkage: the same inline function compiled for a wider
// instruction set in another file must never be merged with this one by the linker.
namespace
{
/** The largest finite float. */
constexpr float largestFinite = 3.40282347e+38f;

/** The bits of the float nearest sqrt 1/2, where splitAtSqrtHalf moves to the next exponent,
    and those kept by highPart. */
constexpr std::uint32_t sqrtHalfBits = 0x3f3504f3u;
constexpr std::uint32_t highPartMask = 0xfffff000u;
constexpr std::uint32_t significandMask = 0x007fffffu;

/**
    One float, the plain C++ form of the lane types: every lane type offers the same
    operations, each one IEEE single-precision operation per lane or an exact one on its
    bits, exactly as on a lone float, so a kernel written once gives the same bits at every
    width.

    Ints holds one 32-bit integer per lane and Mask one truth value per lane.
*/
struct LanesPlain
{
    static constexpr int width = 1;
    /** The next narrower lane type, for runs too short for this one. */
    using Narrower = LanesPlain;
    using Ints = std::int32_t;
    using Mask = bool;
    float v;

    static LanesPlain load (const float* p) { return { *p }; }
    static LanesPlain broadcast (float x) { return { x }; }
    void store (float* p) const { *p = v; }

    friend LanesPlain operator+ (LanesPlain a, LanesPlain b) { return { a.v + b.v }; }
    friend LanesPlain operator- (LanesPlain a, LanesPlain b) { return { a.v - b.v }; }
    friend LanesPlain operator* (LanesPlain a, LanesPlain b) { return { a.v * b.v }; }
    friend LanesPlain operator/ (LanesPlain a, LanesPlain b) { return { a.v / b.v }; }
    static LanesPlain sqrt (LanesPlain a) { return { std::sqrt (a.v) }; }

    /** a < b ? a : b and a > b ? a : b, lane by lane (so b when either is NaN). */
    static LanesPlain min (LanesPlain a, LanesPlain b) { return a.v < b.v ? a : b; }
    static LanesPlain max (LanesPlain a, LanesPlain b) { return a.v > b.v ? a : b; }

    /** Ordered comparisons: false where either side is NaN. */
    friend Mask operator< (LanesPlain a, LanesPlain b) { return a.v < b.v; }
    friend Mask operator<= (LanesPlain a, LanesPlain b) { return a.v <= b.v; }
    friend Mask operator> (LanesPlain a, LanesPlain b) { return a.v > b.v; }
    static LanesPlain select (Mask m, LanesPlain ifTrue, LanesPlain ifFalse) { return m ? ifTrue : ifFalse; }
    static bool allTrue (Mask m) { return m; }

    /** Sign bit cleared. */
    static LanesPlain abs (LanesPlain a) { return { std::fabs (a.v) }; }
    /** x with its sign bit flipped where m holds. */
    static LanesPlain negateWhere (Mask m, LanesPlain x) { return { m ? -x.v : x.v }; }
    /** Where bit `bit` of words is set. */
    static Mask bitIsSet (Ints words, int bit) { return (words & (1 << bit)) != 0; }

    /** Rounded toward zero; the values must lie within the range of Ints. */
    Ints truncate() const { return static_cast<Ints> (v); }
    static LanesPlain fromInts (Ints i) { return { static_cast<float> (i) }; }

    /** x negated in the lanes where `signs` has its sign bit set (-0 selects, +0 keeps). */
    static LanesPlain flipSigns (LanesPlain x, LanesPlain signs)
    {
        std::uint32_t bits, signBits;
        std::memcpy (&bits, &x.v, sizeof (bits));
        std::memcpy (&signBits, &signs.v, sizeof (signBits));
        bits ^= signBits & 0x80000000u;
        std::memcpy (&x.v, &bits, sizeof (bits));
        return x;
    }

    /** x where it is finite, +0 where it is infinite or NaN. */
    static LanesPlain zeroUnlessFinite (LanesPlain x) { return { x.v >= -largestFinite && x.v <= largestFinite ? x.v : 0.0f }; }

    /** The lanes in reverse order. */
    static LanesPlain reversed (LanesPlain x) { return x; }

    /** x = 2^exponent mantissa with mantissa in [sqrt 1/2, sqrt 2), for a positive normal x,
        taken apart on the bits: both parts exact. */
    static void splitAtSqrtHalf (LanesPlain x, LanesPlain& exponent, LanesPlain& mantissa)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x.v, sizeof (bits));
        const std::uint32_t offset = bits - sqrtHalfBits;
        const std::uint32_t mantissaBits = (offset & significandMask) + sqrtHalfBits;
        exponent.v = static_cast<float> (static_cast<std::int32_t> (offset) >> 23);
        std::memcpy (&mantissa.v, &mantissaBits, sizeof (mantissaBits));
    }

    /** x with the low 12 bits of its significand cleared. */
    static LanesPlain highPart (LanesPlain x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x.v, sizeof (bits));
        bits &= highPartMask;
        std::memcpy (&x.v, &bits, sizeof (bits));
        return x;
    }

    /** The largest lane, for lanes that order without ties of different bits (no NaN, no
        -0 beside +0), where the order of the comparisons cannot matter. */
    float largest() const { return v; }

    /** width interleaved (re, im) pairs from p, split into their parts. */
    static void loadComplex (const float* p, LanesPlain& re, LanesPlain& im) { re.v = p[0], im.v = p[1]; }
    static void storeComplex (float* p, LanesPlain re, LanesPlain im) { p[0] = re.v, p[1] = im.v; }

    /** window[offset mod (2 width)] in each lane: a look-up among 2 width neighbouring values. */
    static LanesPlain lookup (const float* window, Ints offset) { return { window[offset & 1] }; }
    float firstLane() const { return v; }

    /** Transposes a width x width matrix held as width rows. */
    static void transpose (LanesPlain*) {}
};

#if ZADAZOR_HAVE_SSE2_LANES
/** Four floats side by side (SSE2). */
struct LanesSse2
{
    static constexpr int width = 4;
    using Narrower = LanesPlain;
    using Ints = __m128i;
    using Mask = __m128;
    __m128 v;

    static LanesSse2 load (const float* p) { return { _mm_loadu_ps (p) }; }
    static LanesSse2 broadcast (float x) { return { _mm_set1_ps (x) }; }
    void store (float* p) const { _mm_storeu_ps (p, v); }

    friend LanesSse2 operator+ (LanesSse2 a, LanesSse2 b) { return { _mm_add_ps (a.v, b.v) }; }
    friend LanesSse2 operator- (LanesSse2 a, LanesSse2 b) { return { _mm_sub_ps (a.v, b.v) }; }
    friend LanesSse2 operator* (LanesSse2 a, LanesSse2 b) { return { _mm_mul_ps (a.v, b.v) }; }
    friend LanesSse2 operator/ (LanesSse2 a, LanesSse2 b) { return { _mm_div_ps (a.v, b.v) }; }
    static LanesSse2 sqrt (LanesSse2 a) { return { _mm_sqrt_ps (a.v) }; }

    static LanesSse2 min (LanesSse2 a, LanesSse2 b) { return { _mm_min_ps (a.v, b.v) }; }
    static LanesSse2 max (LanesSse2 a, LanesSse2 b) { return { _mm_max_ps (a.v, b.v) }; }
    static LanesSse2 flipSigns (LanesSse2 x, LanesSse2 signs) { return { _mm_xor_ps (x.v, _mm_and_ps (signs.v, _mm_set1_ps (-0.0f))) }; }

    friend Mask operator< (LanesSse2 a, LanesSse2 b) { return _mm_cmplt_ps (a.v, b.v); }
    friend Mask operator<= (LanesSse2 a, LanesSse2 b) { return _mm_cmple_ps (a.v, b.v); }
    friend Mask operator> (LanesSse2 a, LanesSse2 b) { return _mm_cmpgt_ps (a.v, b.v); }
    static LanesSse2 select (Mask m, LanesSse2 ifTrue, LanesSse2 ifFalse)
    {
        return { _mm_or_ps (_mm_and_ps (m, ifTrue.v), _mm_andnot_ps (m, ifFalse.v)) };
    }
    static bool allTrue (Mask m) { return _mm_movemask_ps (m) == 0xf; }

    static LanesSse2 abs (LanesSse2 a) { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
    static LanesSse2 negateWhere (Mask m, LanesSse2 x) { return { _mm_xor_ps (x.v, _mm_and_ps (m, _mm_set1_ps (-0.0f))) }; }
    static Mask bitIsSet (Ints words, int bit)
    {
        const __m128i b = _mm_set1_epi32 (1 << bit);
        return _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (words, b), b));
    }

    Ints truncate() const { return _mm_cvttps_epi32 (v); }
    static LanesSse2 fromInts (Ints i) { return { _mm_cvtepi32_ps (i) }; }

    static LanesSse2 zeroUnlessFinite (LanesSse2 x)
    {
        const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x.v);
        return { _mm_and_ps (_mm_cmple_ps (magnitude, _mm_set1_ps (largestFinite)), x.v) };
    }

    static LanesSse2 reversed (LanesSse2 x) { return { _mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (0, 1, 2, 3)) }; }

    static void splitAtSqrtHalf (LanesSse2 x, LanesSse2& exponent, LanesSse2& mantissa)
    {
        const __m128i sqrtHalf = _mm_set1_epi32 (static_cast<int> (sqrtHalfBits));
        const __m128i offset = _mm_sub_epi32 (_mm_castps_si128 (x.v), sqrtHalf);
        exponent.v = _mm_cvtepi32_ps (_mm_srai_epi32 (offset, 23));
        mantissa.v = _mm_castsi128_ps (_mm_add_epi32 (_mm_and_si128 (offset, _mm_set1_epi32 (static_cast<int> (significandMask))), sqrtHalf));
    }

    static LanesSse2 highPart (LanesSse2 x)
    {
        return { _mm_and_ps (x.v, _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (highPartMask)))) };
    }

    float largest() const
    {
        const __m128 pairs = _mm_max_ps (v, _mm_movehl_ps (v, v));
        return _mm_cvtss_f32 (_mm_max_ss (pairs, _mm_shuffle_ps (pairs, pairs, _MM_SHUFFLE (1, 1, 1, 1))));
    }

    static void loadComplex (const float* p, LanesSse2& re, LanesSse2& im)
    {
        const __m128 a = _mm_loadu_ps (p), b = _mm_loadu_ps (p + 4);
        re.v = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
        im.v = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
    }

    static void storeComplex (float* p, LanesSse2 re, LanesSse2 im)
    {
        _mm_storeu_ps (p, _mm_unpacklo_ps (re.v, im.v));
        _mm_storeu_ps (p + 4, _mm_unpackhi_ps (re.v, im.v));
    }

    static LanesSse2 lookup (const float* window, Ints offset)
    {
        alignas (16) std::int32_t at[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (at), _mm_and_si128 (offset, _mm_set1_epi32 (7)));
        return { _mm_setr_ps (window[at[0]], window[at[1]], window[at[2]], window[at[3]]) };
    }
    float firstLane() const { return _mm_cvtss_f32 (v); }

    static void transpose (LanesSse2* rows) { _MM_TRANSPOSE4_PS (rows[0].v, rows[1].v, rows[2].v, rows[3].v); }
};

/** Four doubles in two SSE2 registers, lane for lane beside LanesSse2: each operation is one
    IEEE double-precision operation per lane; the conversions round as a lone double does. */
struct LanesSse2Double
{
    static constexpr int width = 4;
    __m128d low, high;

    static LanesSse2Double load (const double* p) { return { _mm_loadu_pd (p), _mm_loadu_pd (p + 2) }; }
    static LanesSse2Double broadcast (double x) { return { _mm_set1_pd (x), _mm_set1_pd (x) }; }

    friend LanesSse2Double operator+ (LanesSse2Double a, LanesSse2Double b) { return { _mm_add_pd (a.low, b.low), _mm_add_pd (a.high, b.high) }; }
    friend LanesSse2Double operator- (LanesSse2Double a, LanesSse2Double b) { return { _mm_sub_pd (a.low, b.low), _mm_sub_pd (a.high, b.high) }; }
    friend LanesSse2Double operator* (LanesSse2Double a, LanesSse2Double b) { return { _mm_mul_pd (a.low, b.low), _mm_mul_pd (a.high, b.high) }; }
    friend LanesSse2Double operator/ (LanesSse2Double a, LanesSse2Double b) { return { _mm_div_pd (a.low, b.low), _mm_div_pd (a.high, b.high) }; }

    static LanesSse2Double fromFloats (LanesSse2 f) { return { _mm_cvtps_pd (f.v), _mm_cvtps_pd (_mm_movehl_ps (f.v, f.v)) }; }
    LanesSse2 toFloats() const { return { _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high)) }; }

    /** The low 32 bits of each double's bit pattern. */
    LanesSse2::Ints lowWords() const
    {
        return _mm_castps_si128 (_mm_shuffle_ps (_mm_castpd_ps (low), _mm_castpd_ps (high), _MM_SHUFFLE (2, 0, 2, 0)));
    }
};
#endif
} // namespace
} // namespace zadazor
