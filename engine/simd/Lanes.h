#pragma once

#include <cmath>
#include <cstdint>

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
/**
    One float, the plain C++ form of the lane types: every lane type offers the same
    operations, each one IEEE single-precision operation per lane, exactly as on a lone
    float, or an exact bit operation, so a kernel written once gives the same bits at every
    width.

    Ints holds one 32-bit integer per lane and Mask one truth value per lane.
*/
struct LanesPlain
{
    static constexpr int width = 1;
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

    /** a if a > b, else b (so b when either is NaN), as the x86 max instruction; min likewise. */
    static LanesPlain max (LanesPlain a, LanesPlain b) { return { a.v > b.v ? a.v : b.v }; }
    static LanesPlain min (LanesPlain a, LanesPlain b) { return { a.v < b.v ? a.v : b.v }; }

    /** Ordered comparisons: false where either side is NaN. */
    friend Mask operator< (LanesPlain a, LanesPlain b) { return a.v < b.v; }
    friend Mask operator<= (LanesPlain a, LanesPlain b) { return a.v <= b.v; }
    friend Mask operator> (LanesPlain a, LanesPlain b) { return a.v > b.v; }
    static LanesPlain select (Mask m, LanesPlain ifTrue, LanesPlain ifFalse) { return m ? ifTrue : ifFalse; }
    static bool allTrue (Mask m) { return m; }

    /** Sign bit cleared. */
    static LanesPlain abs (LanesPlain a) { return { std::fabs (a.v) }; }
    /** x with its sign bit flipped where signOf's sign bit is set. */
    static LanesPlain flipSign (LanesPlain x, LanesPlain signOf) { return { std::signbit (signOf.v) ? -x.v : x.v }; }
    /** x with its sign bit flipped where m holds. */
    static LanesPlain negateWhere (Mask m, LanesPlain x) { return { m ? -x.v : x.v }; }
    /** Where bit `bit` of words is set. */
    static Mask bitIsSet (Ints words, int bit) { return (words & (1 << bit)) != 0; }

    /** Rounded toward zero; the values must lie within the range of Ints. */
    Ints truncate() const { return static_cast<Ints> (v); }
    static LanesPlain fromInts (Ints i) { return { static_cast<float> (i) }; }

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
    static LanesSse2 max (LanesSse2 a, LanesSse2 b) { return { _mm_max_ps (a.v, b.v) }; }
    static LanesSse2 min (LanesSse2 a, LanesSse2 b) { return { _mm_min_ps (a.v, b.v) }; }

    friend Mask operator< (LanesSse2 a, LanesSse2 b) { return _mm_cmplt_ps (a.v, b.v); }
    friend Mask operator<= (LanesSse2 a, LanesSse2 b) { return _mm_cmple_ps (a.v, b.v); }
    friend Mask operator> (LanesSse2 a, LanesSse2 b) { return _mm_cmpgt_ps (a.v, b.v); }
    static LanesSse2 select (Mask m, LanesSse2 ifTrue, LanesSse2 ifFalse)
    {
        return { _mm_or_ps (_mm_and_ps (m, ifTrue.v), _mm_andnot_ps (m, ifFalse.v)) };
    }
    static bool allTrue (Mask m) { return _mm_movemask_ps (m) == 0xf; }

    static LanesSse2 abs (LanesSse2 a) { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
    static LanesSse2 flipSign (LanesSse2 x, LanesSse2 signOf) { return { _mm_xor_ps (x.v, _mm_and_ps (signOf.v, _mm_set1_ps (-0.0f))) }; }
    static LanesSse2 negateWhere (Mask m, LanesSse2 x) { return { _mm_xor_ps (x.v, _mm_and_ps (m, _mm_set1_ps (-0.0f))) }; }
    static Mask bitIsSet (Ints words, int bit)
    {
        const __m128i b = _mm_set1_epi32 (1 << bit);
        return _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (words, b), b));
    }

    Ints truncate() const { return _mm_cvttps_epi32 (v); }
    static LanesSse2 fromInts (Ints i) { return { _mm_cvtepi32_ps (i) }; }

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
