#include "engine/Transform.h"

#include <cmath>

#if defined(__SSE__) || defined(_M_X64) || defined(_M_AMD64)
    #include <xmmintrin.h>
    #define ZADAZOR_FFT_SSE 1
#else
    #define ZADAZOR_FFT_SSE 0
#endif

namespace zadazor
{
namespace
{
#if ZADAZOR_FFT_SSE
/** Four floats side by side; every operator is one IEEE single-precision operation per
    lane, exactly as on a lone float. */
struct Lanes
{
    static constexpr int width = 4;
    __m128 v;

    static Lanes load (const float* p) { return { _mm_loadu_ps (p) }; }
    static Lanes broadcast (float x) { return { _mm_set1_ps (x) }; }
    void store (float* p) const { _mm_storeu_ps (p, v); }

    friend Lanes operator+ (Lanes a, Lanes b) { return { _mm_add_ps (a.v, b.v) }; }
    friend Lanes operator- (Lanes a, Lanes b) { return { _mm_sub_ps (a.v, b.v) }; }
    friend Lanes operator* (Lanes a, Lanes b) { return { _mm_mul_ps (a.v, b.v) }; }
};
#else
/** One float, where four lanes are not available. */
struct Lanes
{
    static constexpr int width = 1;
    float v;

    static Lanes load (const float* p) { return { *p }; }
    static Lanes broadcast (float x) { return { x }; }
    void store (float* p) const { *p = v; }

    friend Lanes operator+ (Lanes a, Lanes b) { return { a.v + b.v }; }
    friend Lanes operator- (Lanes a, Lanes b) { return { a.v - b.v }; }
    friend Lanes operator* (Lanes a, Lanes b) { return { a.v * b.v }; }
};
#endif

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

/** The butterflies at offset j of two consecutive stages, spans h and 2h, within one
    block of 4h values, keeping the values between the stages in registers. */
template <typename T>
inline void stagePairAt (float* re, float* im, const float* w1Re, const float* w1Im,
                         const float* w2Re, const float* w2Im, int h, int j, T sign)
{
    T r0 = T::load (re + j), r1 = T::load (re + j + h), r2 = T::load (re + j + 2 * h), r3 = T::load (re + j + 3 * h);
    T i0 = T::load (im + j), i1 = T::load (im + j + h), i2 = T::load (im + j + 2 * h), i3 = T::load (im + j + 3 * h);

    const T aRe = T::load (w1Re + j), aIm = sign * T::load (w1Im + j);
    butterfly (r0, i0, r1, i1, aRe, aIm);
    butterfly (r2, i2, r3, i3, aRe, aIm);
    butterfly (r0, i0, r2, i2, T::load (w2Re + j), sign * T::load (w2Im + j));
    butterfly (r1, i1, r3, i3, T::load (w2Re + j + h), sign * T::load (w2Im + j + h));

    r0.store (re + j), r1.store (re + j + h), r2.store (re + j + 2 * h), r3.store (re + j + 3 * h);
    i0.store (im + j), i1.store (im + j + h), i2.store (im + j + 2 * h), i3.store (im + j + 3 * h);
}

/** The butterfly at offset j of a single stage of span h within one block of 2h values. */
template <typename T>
inline void stageAt (float* re, float* im, const float* wRe, const float* wIm, int h, int j, T sign)
{
    T r0 = T::load (re + j), r1 = T::load (re + j + h);
    T i0 = T::load (im + j), i1 = T::load (im + j + h);
    butterfly (r0, i0, r1, i1, T::load (wRe + j), sign * T::load (wIm + j));
    r0.store (re + j), r1.store (re + j + h);
    i0.store (im + j), i1.store (im + j + h);
}
} // namespace

Transform::Transform() noexcept
{
    // The permutation comes from a counter incremented in reversed bit order, so no
    // index is ever reversed bit by bit.
    std::int32_t reversed = 0;

    for (int i = 0; i < frameSize; ++i)
    {
        bitReverse[i] = reversed;

        for (std::int32_t bit = frameSize / 2; bit > 0; bit >>= 1)
        {
            reversed ^= bit;
            if ((reversed & bit) != 0)
                break;
        }

        // Periodic Hann (denominator frameSize, not frameSize - 1) so that eight
        // overlapping squared windows sum to exactly 3.
        window[i] = 0.5f - 0.5f * std::cos ((static_cast<float> (i) * twoPi) * inverseFrameSize);
    }

    for (int j = 0; j < frameSize / 2; ++j)
    {
        const float angle = (static_cast<float> (j) * -twoPi) * inverseFrameSize;
        twiddles[j] = { std::cos (angle), std::sin (angle) };
    }

    for (int half = 1; half < frameSize; half *= 2)
    {
        const int stride = frameSize / (2 * half);

        for (int j = 0; j < half; ++j)
        {
            stageTwiddleRe[half + j] = twiddles[j * stride].real();
            stageTwiddleIm[half + j] = twiddles[j * stride].imag();
        }
    }
}

void Transform::fftInPlace (bool inverse) noexcept
{
    // Negating the imaginary part is exact either way; inverse uses conjugate twiddles.
    const float sign = inverse ? -1.0f : 1.0f;
    const float* const wRe = stageTwiddleRe;
    const float* const wIm = stageTwiddleIm;

    // The bit-reversal swaps amount to reading each value from its reversed index, which
    // also splits the buffer into its real and imaginary parts. Butterflies of one stage
    // touch disjoint pairs, and a block of a later stage needs only values that earlier
    // stages produced within the same block. So the stages run block by block, two at a
    // time and several butterflies abreast, while every butterfly performs exactly the
    // operations of the plain stage-by-stage order.
#if ZADAZOR_FFT_SSE
    // The first two stages work on blocks of four; lane l of value j holds element j of
    // the l-th of four neighbouring blocks, and a transpose restores the natural order.
    const Lanes firstSign = Lanes::broadcast (sign);
    const Lanes stage1Re = Lanes::broadcast (wRe[1]), stage1Im = firstSign * Lanes::broadcast (wIm[1]);
    const Lanes stage2aRe = Lanes::broadcast (wRe[2]), stage2aIm = firstSign * Lanes::broadcast (wIm[2]);
    const Lanes stage2bRe = Lanes::broadcast (wRe[3]), stage2bIm = firstSign * Lanes::broadcast (wIm[3]);

    for (int start = 0; start < frameSize; start += 16)
    {
        const auto gather = [this, start] (int j, auto part)
        {
            const std::int32_t* const from = bitReverse + start + j;
            return Lanes { _mm_setr_ps (part (fftBuffer[from[0]]), part (fftBuffer[from[4]]),
                                        part (fftBuffer[from[8]]), part (fftBuffer[from[12]])) };
        };
        const auto real = [] (Complex c) { return c.real(); };
        const auto imag = [] (Complex c) { return c.imag(); };

        Lanes r0 = gather (0, real), r1 = gather (1, real), r2 = gather (2, real), r3 = gather (3, real);
        Lanes i0 = gather (0, imag), i1 = gather (1, imag), i2 = gather (2, imag), i3 = gather (3, imag);

        butterfly (r0, i0, r1, i1, stage1Re, stage1Im);
        butterfly (r2, i2, r3, i3, stage1Re, stage1Im);
        butterfly (r0, i0, r2, i2, stage2aRe, stage2aIm);
        butterfly (r1, i1, r3, i3, stage2bRe, stage2bIm);

        _MM_TRANSPOSE4_PS (r0.v, r1.v, r2.v, r3.v);
        _MM_TRANSPOSE4_PS (i0.v, i1.v, i2.v, i3.v);
        r0.store (fftRe + start), r1.store (fftRe + start + 4), r2.store (fftRe + start + 8), r3.store (fftRe + start + 12);
        i0.store (fftIm + start), i1.store (fftIm + start + 4), i2.store (fftIm + start + 8), i3.store (fftIm + start + 12);
    }
#else
    for (int k = 0; k < frameSize; ++k)
    {
        fftRe[k] = fftBuffer[bitReverse[k]].real();
        fftIm[k] = fftBuffer[bitReverse[k]].imag();
    }

    for (int start = 0; start < frameSize; start += 4)
        stagePairAt (fftRe + start, fftIm + start, wRe + 1, wIm + 1, wRe + 2, wIm + 2, 1, 0, Lanes { sign });
#endif

    const Lanes lanesSign = Lanes::broadcast (sign);
    int h = 4;

    for (; 4 * h <= frameSize; h *= 4)
        for (int start = 0; start < frameSize; start += 4 * h)
            for (int j = 0; j < h; j += Lanes::width)
                stagePairAt (fftRe + start, fftIm + start, wRe + h, wIm + h, wRe + 2 * h, wIm + 2 * h, h, j, lanesSign);

    for (; h < frameSize; h *= 2)
        for (int start = 0; start < frameSize; start += 2 * h)
            for (int j = 0; j < h; j += Lanes::width)
                stageAt (fftRe + start, fftIm + start, wRe + h, wIm + h, h, j, lanesSign);

    for (int k = 0; k < frameSize; ++k)
        fftBuffer[k] = { fftRe[k], fftIm[k] };
}
} // namespace zadazor
