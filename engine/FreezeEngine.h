#pragma once

#include <atomic>
#include <complex>
#include <cstdint>

/** State of the engine as the editor shows it; stored in a 32-bit atomic. */
enum EngineStatus : std::int32_t
{
    Ready = 0,
    WaitingForFrame = 1,
    Holding = 2,
    Releasing = 3
};

/**
    The spectral freeze engine: a 2048-point STFT with a hop of 256 samples and a
    periodic Hann window, a spectral blur, a freeze that captures one stereo frame and
    resynthesises it with measured per-bin phase steps, transposition and a crossfade
    between the live and the held spectrum, plus the display levels for the editor.

    Everything lives in fixed arrays inside the object, so no operation allocates after
    construction. The output must match an independent model bit for bit, so every
    computation is single precision in the stated order (build with -ffp-contract=off,
    no fast-math); only the blur's running power sums and its window means use double.

    Standard single-precision maths functions called (through the float overloads of
    <cmath>): cosf and sinf (window, twiddles, held rotors; the compiler may pair them
    into sincosf, which returns the same values), expf (smoothing coefficients), exp2f
    (pitch ratio), powf and ceilf (band table), atan2f and hypotf (capture), remainderf
    (phase wrapping), sqrtf (blur, transposition gain; also as the SSE square root, which
    is correctly rounded like sqrtf) and log10f (levels). Where bins or butterflies are
    computed several at a time, each lane performs the same IEEE operations in the same
    order as the one-at-a-time definition, so the results are identical.

    Threading: processBlock and everything it calls run on the audio thread only; reset
    must never run concurrently with it. liveLevels, heldLevels and status are the only
    fields another thread may read, each an individually atomic value used with relaxed
    ordering.

    Stored spectra are half spectra of numBins bins in centred form: bin k holds
    (-1)^k times the transform of the windowed frame, channel 0 first.
*/
class FreezeEngine
{
public:
    static constexpr int numChannels = 2;
    static constexpr int frameSize = 2048;
    static constexpr int hopSize = 256;
    static constexpr int numBins = frameSize / 2 + 1;
    static constexpr int nyquistBin = numBins - 1;
    static constexpr int numBands = 110;
    static constexpr int ringMask = frameSize - 1;

    /** 2 pi as the nearest float; used for the window, twiddles and phase wrapping. */
    static constexpr float twoPi = 6.2831855f;
    /** 2^-11, i.e. 1 / frameSize, exact. */
    static constexpr float inverseFrameSize = 0.00048828125f;
    /** Blur amounts below this leave a spectrum untouched. */
    static constexpr float blurThreshold = 0.0001f;

    using Complex = std::complex<float>;
    using StereoSpectrum = Complex[numChannels][numBins];

    static_assert (std::atomic<float>::is_always_lock_free, "levels must be lock-free");
    static_assert (std::atomic<std::int32_t>::is_always_lock_free, "status must be lock-free");

    /** Builds the tables and zeroes everything else; does not reset. */
    FreezeEngine();

    FreezeEngine (const FreezeEngine&) = delete;
    FreezeEngine& operator= (const FreezeEngine&) = delete;
    FreezeEngine (FreezeEngine&&) = delete;
    FreezeEngine& operator= (FreezeEngine&&) = delete;

    /** Prepares for a sample rate (below 1 Hz acts as 1 Hz): clears the stream and the
        freeze state and starts the smoothers at the given parameter values. */
    void reset (double sampleRate, float shift, float blur, float mix);

    /** Streams numSamples stereo samples through the engine in place. The parameter
        values (in their own ranges) and the freeze switch are taken over once, before
        the first sample; a hop runs at every 256th sample since the last reset. */
    void processBlock (float* left, float* right, int numSamples,
                       float mix, float blur, float shift, float freeze);

    /** Unscaled 2048-point radix-2 transform of fftBuffer, in place. */
    void fftInPlace (bool inverse);

    /** One analysis/resynthesis step over the last frameSize input samples. */
    void processHop();

    /** Moves the power of bin k toward the mean power of its neighbourhood, keeping its
        phase. powerPrefix must hold the running sums of the spectrum v comes from. */
    Complex blurBin (Complex v, int k, float amount) const;

    /** blurBin for the bins first .. end - 1 of one channel's half spectrum `in`, written
        to the same bins of `out`; bit for bit the same results, several bins at a time. */
    void blurBins (const Complex* in, Complex* out, int first, int end, float amount) const;

    /** Fills powerPrefix with the running bin powers of one channel's half spectrum. */
    void fillPowerPrefix (const Complex (&spectrum)[numBins]);

    /** Takes the current live frame as the held frame, with per-bin phase steps and
        initial phases measured against the previous hop. */
    void captureFrame();

    /** Deterministic value in [-1, 1) from a 32-bit seed (lowbias32). */
    static float jitterHash (std::uint32_t x);

    /** Produces heldSpectrum for this hop from the captured frame. */
    void resynthesiseHeld (float ratio, bool justCaptured);

    /** Writes the 110 display levels (0..1) of a stereo spectrum. */
    void computeLevels (const StereoSpectrum& spectrum, std::atomic<float>* levels) const;

    // Published for the editor.
    std::atomic<float> liveLevels[numBands];
    std::atomic<float> heldLevels[numBands];
    std::atomic<std::int32_t> status;

    // Stream rings; slot writePos of inputRing holds the oldest sample.
    float inputRing[numChannels][frameSize];
    float outputRing[numChannels][frameSize];

    // Transform tables, built at construction.
    float window[frameSize];
    std::int32_t bitReverse[frameSize];
    Complex twiddles[frameSize / 2];

    Complex fftBuffer[frameSize];

    StereoSpectrum liveSpectrum;
    StereoSpectrum previousSpectrum;
    StereoSpectrum capturedSpectrum;
    StereoSpectrum heldSpectrum;
    Complex heldSource[numBins];

    // Held frame, per bin.
    float heldPhase[numBins];
    float heldPhaseStep[numBins];
    float capturePower[numBins];
    Complex heldRotor[numBins];

    double powerPrefix[numBins + 1];

    // Display bands: bins bandStart[k] .. bandEnd[k] - 1.
    std::int32_t bandStart[numBands];
    std::int32_t bandEnd[numBands];

    std::int32_t writePos;
    std::int32_t filled;
    bool freezeOn;
    bool capturePending;

    float heldAmount;
    float heldStep;

    float mixCoeff;
    float hopCoeff;
    float shiftCurrent;
    float shiftTarget;
    float blurCurrent;
    float blurTarget;
    float mixCurrent;
    float mixTarget;

private:
    void buildTransformTables();
    void buildBandTable();

    // The transform runs on split real and imaginary arrays so that its butterflies
    // vectorise; the twiddles of the stage whose butterflies span h values are stored
    // contiguously from index h. Both are derived from fftBuffer and twiddles and
    // change no value.
    alignas (16) float fftRe[frameSize];
    alignas (16) float fftIm[frameSize];
    alignas (16) float stageTwiddleRe[frameSize];
    alignas (16) float stageTwiddleIm[frameSize];
};
