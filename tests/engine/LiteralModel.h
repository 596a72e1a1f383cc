/*
 * Processes stereo audio through overlapping 2048-sample spectra and can freeze one captured
 * spectrum and keep playing it. After reset, processBlock moves samples through two rings that
 * share one write position and calls hop every 256 samples. Each hop analyses the newest frame,
 * captures it if a freeze is waiting, resynthesises the held spectrum while it is audible, and
 * overlap-adds a crossfade of live and held sound. The work arrays x, prefix and source are reused
 * between channels and stages, so the order of steps within a hop matters.
 */
#pragma once

/** A second, deliberately plain implementation of the engine, written step by step in the
    order the algorithm is defined: swaps for the bit reversal, butterflies grouped by twiddle,
    one bin at a time, no shared helpers with the engine but its transcendental functions (the
    cosine and sine of the tables and the held phases, the capture's angle and magnitude, the
    exponentials of the ratio, the band edges and the smoothers, the logarithm of the levels),
    which the engine defines itself so that they come out the same on every platform (their own
    tests check them against double precision). The
    engine restructures its transform, blur and phase wrapping for speed; comparing the two bit
    for bit shows that no optimisation changed a single result. It is slow and only for tests. */

#include "engine/maths/Atan2.h"
#include "engine/maths/Exp.h"
#include "engine/maths/Log10.h"
#include "engine/maths/SinCos.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace literal_model
{
// Has no operators, so each complex product is written out where it is used. Reordering those
// float operations can change the last bits of a result.
struct Cx
{
    float re = 0.0f, im = 0.0f;
};

struct Model
{
    // The literals 1024, 1025, 2047 and 2048 further down, and the scale factors, repeat these
    // sizes and must change with them.
    static constexpr int N = 2048, bins = 1025, bands = 110;

    // The input ring holds the last 2048 samples; the output ring accumulates overlapping frames
    // that have yet to be played.
    float inputRing[2][N] {}, outputRing[2][N] {};
    float window[N] {};
    int bitReverse[N] {};
    Cx twiddles[N / 2] {};
    Cx x[N] {};
    Cx live[2][bins] {}, previous[2][bins] {}, captured[2][bins] {}, held[2][bins] {};
    Cx source[bins] {}, rotor[bins] {};
    // Phase is in radians per source bin and shared by both channels; phaseStep is its advance per
    // hop at ratio 1.
    float phase[bins] {}, phaseStep[bins] {}, power[bins] {};
    // prefix[k] is the summed power of the bins below k, for whichever spectrum was last given to
    // fillPrefix.
    double prefix[bins + 1] {};
    int bandStart[bands] {}, bandEnd[bands] {};
    float liveLevels[bands] {}, heldLevels[bands] {};
    // Status 0 is live, 1 waiting for a capture, 2 holding and 3 fading back to live. filled stops
    // counting at 2048.
    int status = 0, writePos = 0, filled = 0;
    bool freezeOn = false, capturePending = false, previousWhole = false;
    float heldAmount = 0.0f, heldStep = 0.1f, mixCoeff = 0.0f, hopCoeff = 0.0f;
    float shiftCurrent = 0.0f, shiftTarget = 0.0f, blurCurrent = 0.0f, blurTarget = 0.0f;
    float mixCurrent = 0.0f, mixTarget = 0.0f;

    Model()
    {
        int r = 0;
        for (int i = 0; i < N; ++i)
        {
            bitReverse[i] = r;
            // Adds one to a bit-reversed counter: flip the top bit and carry downwards while a
            // flip gives zero. Indices 1, 2 and 3 map to 1024, 512 and 1536.
            for (int bit = 1024; bit >= 1; bit /= 2)
            {
                r ^= bit;
                if (r & bit)
                    break;
            }
            // Periodic Hann window: it divides by 2048, not 2047, so copies spaced 256 samples
            // apart overlap evenly.
            window[i] = 0.5f - 0.5f * zadazor::cosSinFullTurn (((float) i * 6.2831855f) * 0.00048828125f).real();
        }

        for (int j = 0; j < N / 2; ++j)
        {
            const float angle = ((float) j * -6.2831855f) * 0.00048828125f;
            const auto w = zadazor::cosSinFullTurn (angle);
            twiddles[j] = { w.real(), w.imag() };
        }

        for (int k = 0; k < bands; ++k)
        {
            // Band edges are spaced evenly in octaves from bin 1 to bin 1024. Ends are exclusive
            // and rounded up, so neighbours may share bins: band 0 covers bins 1 and 2, band 109
            // covers 961 to 1024.
            const float f = zadazor::exp2Of (10.0 * (double) ((float) k / 110.0f));
            const float g = zadazor::exp2Of (10.0 * (double) ((float) (k + 1) / 110.0f));
            bandStart[k] = std::clamp ((int) f, 1, 1024);
            int end = (int) ceilf (g) + 1;
            if (end > 1025)
                end = 1025;
            else if (end < bandStart[k] + 1)
                end = bandStart[k] + 1;
            bandEnd[k] = end;
        }
    }

    void reset (double sampleRate, float shift, float blur, float mix)
    {
        const float rate = (float) std::max (sampleRate, 1.0);
        // Time constants are 18 ms per sample for mix and 45 ms per hop for shift and blur. The
        // hold fade is linear over 50 ms: at 48 kHz a step is about 0.107, so it takes ten hops.
        mixCoeff = 1.0f - zadazor::expOf (-1.0f / (rate * 0.018f));
        hopCoeff = 1.0f - zadazor::expOf (-256.0f / (rate * 0.045f));
        heldStep = 256.0f / (rate * 0.05f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < N; ++i)
                inputRing[ch][i] = outputRing[ch][i] = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < bins; ++k)
                previous[ch][k] = {};
        writePos = filled = 0;
        // Captured and held spectra and phases may keep old contents, because heldAmount can only
        // rise again after a new capture has overwritten them.
        heldAmount = 0.0f;
        freezeOn = capturePending = previousWhole = false;
        shiftTarget = shiftCurrent = shift;
        blurTarget = blurCurrent = blur;
        mixTarget = mixCurrent = mix;
        for (int k = 0; k < bands; ++k)
            liveLevels[k] = heldLevels[k] = 0.0f;
        status = 0;
    }

    void processBlock (float* left, float* right, int n, float mix, float blur, float shift, float freeze)
    {
        const bool on = freeze >= 0.5f;
        // Only a change of the switch acts, so holding it on across blocks keeps the same capture.
        // Switching off before the capture happens cancels it.
        if (on != freezeOn)
        {
            freezeOn = on;
            capturePending = on;
            status = on ? 1 : (heldAmount > 0.0f ? 3 : 0);
        }
        shiftTarget = shift;
        blurTarget = blur;
        mixTarget = mix;
        float* io[2] = { left, right };

        for (int i = 0; i < n; ++i)
        {
            mixCurrent = smooth (mixCurrent, mixTarget, mixCoeff);
            for (int ch = 0; ch < 2; ++ch)
            {
                const int p = writePos;
                // Read before the slot is overwritten, this is the sample from 2048 samples ago,
                // which lines the dry signal up with the delayed wet one.
                const float dry = inputRing[ch][p];
                const float wet = outputRing[ch][p];
                const float in = io[ch][i];
                inputRing[ch][p] = std::isfinite (in) ? std::min (std::max (in, -1048576.0f), 1048576.0f) : 0.0f;
                // Cleared once played, so frames added on the next lap of the ring start from
                // zero.
                outputRing[ch][p] = 0.0f;
                io[ch][i] = dry + (wet - dry) * mixCurrent;
            }
            writePos = (writePos + 1) & 2047;
            if (filled < 2048)
                filled = filled + 1;
            // Hops depend on the ring position, not on block boundaries, so block size does not
            // move them.
            if ((writePos & 255) == 0)
                hop();
        }
    }

    // In-place radix-2 transform. The inverse only conjugates the twiddles and does not divide by
    // N; hop includes that factor in its output scale.
    void fft (bool inverse)
    {
        for (int k = 0; k < N; ++k)
        {
            const int r = bitReverse[k];
            // Swapping only when r is larger handles each pair once; a second swap would undo the
            // first.
            if (r > k)
                std::swap (x[k], x[r]);
        }
        for (int len = 2; len <= N; len *= 2)
        {
            const int half = len / 2, stride = N / len;
            for (int j = 0; j < half; ++j)
            {
                Cx w = twiddles[j * stride];
                if (inverse)
                    w.im = -w.im;
                for (int i = j; i < N; i += len)
                {
                    const Cx b = x[i + half];
                    const Cx t { b.re * w.re - b.im * w.im, b.re * w.im + b.im * w.re };
                    const Cx a = x[i];
                    x[i + half] = { a.re - t.re, a.im - t.im };
                    x[i] = { a.re + t.re, a.im + t.im };
                }
            }
        }
    }

    void fillPrefix (const Cx* spectrum)
    {
        prefix[0] = 0.0;
        for (int k = 0; k < bins; ++k)
        {
            const float p = spectrum[k].re * spectrum[k].re + spectrum[k].im * spectrum[k].im;
            prefix[k + 1] = prefix[k] + (double) p;
        }
    }

    // Moves a bin's power towards the local average and keeps its phase. The prefix sums must come
    // from the same spectrum as v.
    Cx blur (Cx v, int k, float amount) const
    {
        // The width grows from 1 to 18, and the fraction blends two window sizes. Amount 0.24
        // gives 5.08: the 11-bin mean mixed with 8 percent of the 13-bin mean. At the edges the
        // division uses the clipped bin count.
        const float r = amount * 17.0f + 1.0f;
        const int R = (int) r;
        const float frac = r - (float) R;
        const int lo1 = std::max (k - R, 0), hi1 = std::min (k + R + 1, 1025);
        const double m1 = (prefix[hi1] - prefix[lo1]) / (double) (hi1 - lo1);
        const int lo2 = std::max (k - R - 1, 0), hi2 = std::min (k + R + 2, 1025);
        const double m2 = (prefix[hi2] - prefix[lo2]) / (double) (hi2 - lo2);
        const float T = (float) (m1 + (m2 - m1) * (double) frac);
        const float p = v.re * v.re + v.im * v.im;
        const float t = std::max (p + (T - p) * amount, 0.0f);
        // A nearly silent bin cannot be scaled up reliably, so it gets the target magnitude with
        // phase zero.
        if (p > 1e-24f)
        {
            const float s = sqrtf (t / p);
            return { v.re * s, v.im * s };
        }
        return { sqrtf (t), 0.0f };
    }

    // One smoother step; once a step no longer moves the value, it is the target.
    static float smooth (float current, float target, float coeff)
    {
        const float next = current + (target - current) * coeff;
        // Without the coefficient check, a coefficient of zero would jump straight to the target
        // instead of standing still.
        return (next == current && coeff > 0.0f) ? target : next;
    }

    static float hash (std::uint32_t v)
    {
        v ^= v >> 16;
        v *= 0x7feb352du;
        v ^= v >> 15;
        v *= 0x846ca68bu;
        v ^= v >> 16;
        // The top 24 bits fit a float exactly and map to -1 up to just below 1. A given bin gets
        // the same value at each capture.
        return (float) (v >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }

    void capture()
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < bins; ++k)
                captured[ch][k] = live[ch][k];
        for (int k = 0; k < bins; ++k)
        {
            const Cx l = captured[0][k], r = captured[1][k];
            power[k] = (r.re * r.re + r.im * r.im) + (l.re * l.re + l.im * l.im);
        }
        for (int k = 0; k < bins; ++k)
        {
            Cx product[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const Cx a = captured[ch][k];
                const Cx b { previous[ch][k].re, -previous[ch][k].im };
                // Current times conjugate previous has the phase advance over one hop as its
                // angle. Summing both channels gives one shared advance, weighted towards the
                // louder channel.
                product[ch] = { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
            }
            const Cx z { product[1].re + product[0].re, product[1].im + product[0].im };
            const float e = ((float) (k * 256) * 6.2831855f) * 0.00048828125f;
            // The wrapped deviation from the bin centre's own advance e. A tone at bin 100.25
            // advances about 78.74 against 78.54, so d is about 0.196. Silence gives zero.
            const float d = zadazor::hypotOf (z.re, z.im) > 1e-12f ? remainderf (zadazor::atan2Of (z.im, z.re) - e, 6.2831855f) : 0.0f;
            const int lo = std::max (k - 6, 0), hi = std::min (k + 6, 1024);
            float sum = 0.0f, mx = 1e-20f;
            for (int b = lo; b <= hi; ++b)
            {
                sum += power[b];
                mx = std::max (mx, power[b]);
            }
            // Measures how spread out the nearby power is. A centred sine has powers 0.25, 1 and
            // 0.25, a sum of 1.5 peaks, so q is 0 and no randomness is added; 13 equal bins give
            // 1. The floor on mx avoids dividing zero by zero.
            const float q = std::clamp ((sum / mx - 2.0f) / 5.0f, 0.0f, 1.0f);
            phase[k] = hash ((std::uint32_t) k + 241u) * (q * 3.1415927f);
            phaseStep[k] = std::clamp (hash ((std::uint32_t) k + 9931u) * (q * 0.11f) + d + e, 0.0f, 804.24774f);
        }
    }

    void resynthesise (float ratio, bool justCaptured)
    {
        for (int k = 0; k < bins; ++k)
        {
            float theta = phase[k];
            if (! justCaptured)
            {
                // The step is scaled by the ratio because a transposed tone turns that much
                // faster. The capture hop skips this and plays the stored starting phase.
                theta = remainderf (ratio * phaseStep[k] + phase[k], 6.2831855f);
                phase[k] = theta;
            }
            const auto r = zadazor::cosSin (theta);
            rotor[k] = { r.real(), r.imag() };
        }
        const float g = 1.0f / sqrtf (ratio);
        for (int ch = 0; ch < 2; ++ch)
        {
            fillPrefix (captured[ch]);
            source[0] = source[1024] = {};
            for (int k = 1; k <= 1023; ++k)
            {
                Cx v = captured[ch][k];
                if (blurCurrent >= 0.0001f)
                    v = blur (v, k, blurCurrent);
                source[k] = { v.re * rotor[k].re - v.im * rotor[k].im, v.re * rotor[k].im + v.im * rotor[k].re };
            }
            held[ch][0] = held[ch][1024] = {};
            for (int k = 1; k <= 1023; ++k)
            {
                const float s = (float) k / ratio;
                const int i = (int) s;
                // Positions at or beyond the last bin have no right-hand neighbour to interpolate
                // with, so those targets are silent.
                if (i >= 1024)
                {
                    held[ch][k] = {};
                    continue;
                }
                const float f = s - (float) i;
                held[ch][k] = { ((source[i + 1].re - source[i].re) * f + source[i].re) * g,
                                ((source[i + 1].im - source[i].im) * f + source[i].im) * g };
            }
        }
    }

    void levels (const Cx (&spectrum)[2][bins], float* out) const
    {
        for (int k = 0; k < bands; ++k)
        {
            float m = 0.0f;
            for (int b = bandStart[k]; b < bandEnd[k]; ++b)
            {
                const Cx l = spectrum[0][b], r = spectrum[1][b];
                const float p = 0.5f * ((l.re * l.re + l.im * l.im) + (r.re * r.re + r.im * r.im));
                if (p > m)
                    m = p;
            }
            // The factor is 1 / 512 squared, the peak power of a full-scale sine under this
            // window, so that sine reads 0 dB. The 1e-10 floor avoids the logarithm of zero, and
            // -84 to 0 dB maps to 0 to 1.
            float v = m * 3.814697265625e-6f;
            if (v < 1e-10f)
                v = 1e-10f;
            const float level = (10.0f * zadazor::log10Of (v) + 84.0f) / 84.0f;
            out[k] = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
        }
    }

    void hop()
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int n = 0; n < N; ++n)
                x[n] = { inputRing[ch][(writePos + n) % N] * window[n], 0.0f };
            fft (false);
            // Negating odd bins refers phases to the middle of the frame. Otherwise neighbouring
            // bins of a peak have opposite signs and would cancel when resynthesise interpolates
            // between them.
            for (int k = 0; k < bins; ++k)
                live[ch][k] = (k % 2) ? Cx { -x[k].re, -x[k].im } : x[k];
        }
        levels (live, liveLevels);

        bool justCaptured = false;
        // Both this frame and the previous one must be full, since capture compares their phases.
        // After a reset the earliest capture is at sample 2304. It must run before previous is
        // overwritten.
        if (capturePending && filled == 2048 && previousWhole)
        {
            capture();
            capturePending = false;
            justCaptured = true;
        }
        previousWhole = filled == 2048;
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < bins; ++k)
                previous[ch][k] = live[ch][k];

        shiftCurrent = smooth (shiftCurrent, shiftTarget, hopCoeff);
        blurCurrent = smooth (blurCurrent, blurTarget, hopCoeff);

        // The hold fades in only once captured; while a new capture is pending, the old one fades
        // out.
        const float step = (freezeOn && ! capturePending) ? heldStep : -heldStep;
        heldAmount = std::clamp (heldAmount + step, 0.0f, 1.0f);

        if (heldAmount > 0.0f)
        {
            resynthesise (zadazor::exp2Of (shiftCurrent / 12.0f), justCaptured);
            levels (held, heldLevels);
        }

        // clang-format off
        status = (freezeOn && capturePending) ? 1 : freezeOn ? 2 : heldAmount > 0.0f ? 3 : 0;
        // clang-format on

        const float a = heldAmount;
        // Smooths the linear fade so it starts and ends gently: 0.25 becomes about 0.156, and 0.5
        // stays 0.5.
        const float w = (3.0f - 2.0f * a) * (a * a);

        for (int ch = 0; ch < 2; ++ch)
        {
            // Refilled here because resynthesise leaves the captured spectrum's sums in prefix.
            if (w < 1.0f)
                fillPrefix (live[ch]);
            for (int k = 0; k < bins; ++k)
            {
                Cx v {};
                if (w < 1.0f)
                {
                    v = live[ch][k];
                    if (blurCurrent >= 0.0001f)
                        v = blur (v, k, blurCurrent);
                    v = { v.re * (1.0f - w), v.im * (1.0f - w) };
                }
                if (heldAmount > 0.0f)
                    v = { v.re + w * held[ch][k].re, v.im + w * held[ch][k].im };
                if (k % 2)
                    v = { -v.re, -v.im };
                x[k] = v;
            }
            x[0].im = 0.0f;
            x[1024].im = 0.0f;
            // Conjugate mirroring, together with real values at bins 0 and 1024, makes the inverse
            // transform real.
            for (int k = 1; k <= 1023; ++k)
                x[N - k] = { x[k].re, -x[k].im };
            fft (true);
            for (int n = 0; n < N; ++n)
                outputRing[ch][(writePos + n) % N] += (window[n] * x[n].re) * 0.00016276042f;
        }
    }
};
} // namespace literal_model
