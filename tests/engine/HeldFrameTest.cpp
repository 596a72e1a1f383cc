/** The held frame: capture (measured phase steps, jitter in noise-like regions, the hash)
    and resynthesis (transposition reads, gain, phase advance, stereo image, blurred bins kept
    between hops, and the same bits at every vector width). */

#include "EngineTestSupport.h"

#include "engine/HeldFrame.h"
#include "engine/maths/Exp.h"
#include "engine/Transform.h"

using namespace engine_test;

namespace
{
// Feeds stereo spectra, either analysed from a signal or written bin by bin, to a held frame and
// checks the phases, steps and spectrum it then exposes. A capture compares a live frame with the
// one before it, and each resynthesis call after that plays one hop, so phases carry over from
// call to call. Expected steps rest on bin k turning by k * pi / 4 in a hop. Tests that compare
// two holdings start them from equal spectra, so that a difference can only come from the setting
// being varied.
constexpr int bins = numBins;
constexpr int nyquist = bins - 1;
// The step of the highest bin, 1024 * pi / 4, which is also the upper limit of a captured step.
constexpr float maxStep = 804.24774f;

/** A held frame, on the heap like the engine that holds it, and the analyses the capture
    compares. */
struct Holding
{
    explicit Holding (SimdLevel level = widestSimdLevel()) : frame (level) {}

    HeldFrame frame;
    StereoSpectrum live {};
    // Stays all zero unless a test fills it, as in peakyCapture, where the capture then has no
    // earlier phase to measure from.
    StereoSpectrum previous {};

    // Reads both spectra as they are now, so a test that edits them must call this again before
    // the change can be heard.
    void capture() { frame.captureFrame (live, previous); }
    // With justCaptured true the hop plays the phases as the capture left them; with false they
    // advance by a step.
    void resynthesise (float ratio, bool justCaptured, float blurAmount = 0.0f)
    {
        frame.resynthesiseHeld (ratio, justCaptured, blurAmount);
    }
};

/** The centred half spectra of both channels of the frame that ends at sample `end`,
    analysed as the engine analyses its input ring. */
void analyse (const Stereo& signal, std::size_t end, StereoSpectrum& spectrum)
{
    const auto transform = std::make_unique<Transform>();
    const std::vector<float>* channels[] = { &signal.left, &signal.right };

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto& samples = *channels[ch];
        // The frame starts at end - frameSize in unsigned arithmetic, so `end` must be at least
        // frameSize. Through captureAfter, which also analyses one hop earlier, a signal needs at
        // least frameSize + hopSize samples.
        for (int i = 0; i < frameSize; ++i)
            transform->buffer()[i] = { samples[end - frameSize + static_cast<std::size_t> (i)] * transform->hannWindow()[i], 0.0f };

        transform->fftInPlace (false);

        // Negating the odd bins is the same as rotating the frame by half its length, since bin k
        // then turns by k * pi. Phases are thereby measured from the middle of the window instead
        // of its first sample.
        for (int k = 0; k < numBins; ++k)
            spectrum[ch][k] = (k & 1) != 0 ? -transform->buffer()[k] : transform->buffer()[k];
    }
}

/** Captures the last frame of `signal` against the frame one hop earlier. */
std::unique_ptr<Holding> captureAfter (const Stereo& signal)
{
    auto holding = std::make_unique<Holding>();
    analyse (signal, signal.size(), holding->live);
    analyse (signal, signal.size() - hopSize, holding->previous);
    // Both analyses have to be in place first, because the steps come from the phase difference
    // between them.
    holding->capture();
    return holding;
}

TEST (JitterHash, Lowbias32TopBitsMappedToMinusOneToOne)
{
    // The hash divided by 2^31, less 1: 0xa2593214 / 2^31 is 1.268347, which gives 0.268347, and a
    // hash of 0 gives exactly -1.
    const std::pair<std::uint32_t, float> cases[] = {
        { 241u, 0.26834702f }, // lowbias32 0xa2593214
        { 9931u, 0.9580679f }, // lowbias32 0xfaa1f881
        { 0u, -1.0f },         // lowbias32 maps 0 to 0
    };
    for (const auto& [seed, expected] : cases)
        EXPECT_TRUE (withinUlps (HeldFrame::jitterHash (seed), expected, 1)) << "seed " << seed;

    // Evenly spread values have a standard deviation of about 0.58, so the mean of 65536 of them
    // strays by about 0.0023. The 0.01 allowed below leaves room for that but would show a
    // lopsided mapping.
    double sum = 0.0;
    for (std::uint32_t seed = 1; seed <= 65536; ++seed)
    {
        const float value = HeldFrame::jitterHash (seed);
        ASSERT_GE (value, -1.0f) << seed;
        ASSERT_LT (value, 1.0f) << seed;
        sum += value;
    }
    EXPECT_NEAR (sum / 65536.0, 0.0, 0.01);
}

TEST (FreezeCapture, SilenceStepsEachBinByItsCentreFrequency)
{
    // Silence has no phase to measure, so each step falls back to the bin's own centre frequency
    // and no jitter is added to the phases.
    const auto holding = captureAfter (Stereo (4096));
    const auto& held = holding->frame;

    const std::pair<int, float> printed[] = { { 1, 0.78539819f }, { 4, 3.1415927f }, { 1024, maxStep } };
    for (const auto& [k, step] : printed)
        EXPECT_TRUE (withinUlps (held.phaseSteps()[k], step, 2)) << "bin " << k;

    for (int k = 0; k < bins; ++k)
    {
        EXPECT_EQ (held.phases()[k], 0.0f) << "bin " << k;
        // The tolerance grows with k because float rounding grows with the step. At bin 0 it is
        // zero, so that step must be exactly 0.
        EXPECT_NEAR (held.phaseSteps()[k], k * pi / 4.0, 1e-6 * k) << "bin " << k;
    }
}

TEST (FreezeCapture, KeepsTheLiveFrameAndItsStereoPower)
{
    const auto holding = captureAfter (noise (4096, 31));
    const auto& held = holding->frame;
    const auto& live = holding->live;

    for (int k = 0; k < bins; ++k)
    {
        ASSERT_EQ (held.captured()[0][k], live[0][k]) << k;
        ASSERT_EQ (held.captured()[1][k], live[1][k]) << k;
        // The power is the plain sum of both channels' squared magnitudes, with no scaling or
        // averaging.
        ASSERT_EQ (held.powers()[k], std::norm (live[1][k]) + std::norm (live[0][k])) << k;
    }
}

struct SineCase
{
    double frequencyInBins;
    int bin;
    // Frequency in bins times pi / 4: a sine at 100.25 advances by 100 * pi / 4 plus a quarter of
    // pi / 4, which is pi / 16.
    double expectedStep;
    double tolerance;
};

class CapturedSine : public ::testing::TestWithParam<SineCase>
{
};

TEST_P (CapturedSine, PeakBinsGetTheMeasuredAdvanceWithoutJitter)
{
    const auto c = GetParam();
    const auto holding = captureAfter (sine (4096 + hopSize, c.frequencyInBins));
    const auto& held = holding->frame;

    // Every bin of the main lobe measures the sine's own advance.
    for (int k = c.bin - 1; k <= c.bin + 1; ++k)
    {
        // A phase of exactly 0 shows that no jitter was added, as the peak stands out of its
        // neighbourhood.
        EXPECT_EQ (held.phases()[k], 0.0f) << "bin " << k;
        // The neighbours are held to the sine's step, not their own: for the sine at 100.0, bin 99
        // must get 100 * pi / 4 and not 99 * pi / 4. Otherwise the bins of one lobe would drift
        // apart and the held tone would beat.
        EXPECT_NEAR (held.phaseSteps()[k], c.expectedStep, c.tolerance) << "bin " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Sines, CapturedSine,
    ::testing::Values (SineCase { 100.0, 100, 100 * pi / 4, 2e-5 },            // on the bin centre
                       SineCase { 100.25, 100, 100 * pi / 4 + pi / 16, 1e-4 }, // a quarter bin above
                       SineCase { 1000.0, 1000, 1000 * pi / 4, 2e-4 }));

TEST (FreezeCapture, FlatNeighbourhoodsGetFullJitter)
{
    // Equal powers everywhere and no phase change since the previous hop: q is 1 in
    // every bin and the measured deviation at bin 0 is 0.
    const auto holding = std::make_unique<Holding>();
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < bins; ++k)
            holding->live[ch][k] = holding->previous[ch][k] = { 1.0f, 0.0f };

    holding->capture();
    const auto& held = holding->frame;

    // Both numbers follow from the hash values checked above: 0.26834702 * pi is 0.843037 for the
    // phase, and 0.9580679 * 0.11 is 0.105387 for the step.
    EXPECT_TRUE (withinUlps (held.phases()[0], 0.84303707f));
    EXPECT_TRUE (withinUlps (held.phaseSteps()[0], 0.10538746f));

    // Full jitter spreads the phases over -pi to pi, so among this many bins some must come close
    // to both ends.
    float lowest = 0.0f, highest = 0.0f;
    for (int k = 0; k < bins; ++k)
    {
        lowest = std::min (lowest, held.phases()[k]);
        highest = std::max (highest, held.phases()[k]);
    }
    EXPECT_LT (lowest, -3.0f);
    EXPECT_GT (highest, 3.0f);
}

TEST (FreezeCapture, StepsStayBetweenZeroAndNyquist)
{
    for (const std::uint32_t seed : { 32u, 33u, 34u })
    {
        const auto holding = captureAfter (noise (4096, seed));
        const auto& held = holding->frame;
        for (int k = 0; k < bins; ++k)
        {
            EXPECT_GE (held.phaseSteps()[k], 0.0f) << "bin " << k;
            EXPECT_LE (held.phaseSteps()[k], maxStep) << "bin " << k;
            // A measured deviation is wrapped, so it moves a step by at most pi from the bin's
            // centre, and jitter adds at most 0.11 to that.
            EXPECT_NEAR (held.phaseSteps()[k], k * pi / 4.0, pi + 0.11) << "bin " << k;
        }
    }
}
/** A random live frame captured against a random previous one: random phases and steps. */
std::unique_ptr<Holding> randomCapture (std::uint32_t seed, SimdLevel level = widestSimdLevel())
{
    auto holding = std::make_unique<Holding> (level);
    // The draws depend on the seed alone, so holdings made with the same seed but different SIMD
    // levels start from the same spectra.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    for (auto* spectrum : { &holding->live, &holding->previous })
        for (auto& channel : *spectrum)
            for (auto& v : channel)
                v = { 50.0f * unit (rng), 50.0f * unit (rng) };
    holding->capture();
    return holding;
}

/** A capture in which every bin stands out of its neighbourhood (powers 4^(k mod 13)), so
    that no bin gets jitter and every initial phase is 0. */
std::unique_ptr<Holding> peakyCapture()
{
    auto holding = std::make_unique<Holding>();
    // Magnitudes run from 1 to 4096 and start over every 13 bins. The phase depends on k + ch, so
    // the two channels differ and a mix-up between them would show.
    for (int ch = 0; ch < numChannels; ++ch)
        for (int k = 0; k < bins; ++k)
            holding->live[ch][k] = std::polar (std::ldexp (1.0f, k % 13), 0.37f * static_cast<float> (k + ch));
    holding->capture();
    return holding;
}

struct Read
{
    int target;
    // The target bin divided by the ratio, so an octave up makes bin 3 read position 1.5.
    double sourcePosition;
};

struct TranspositionCase
{
    const char* name;
    float ratio;
    // One over the square root of the ratio. Shifting up spreads the sound over more bins, and the
    // lower gain makes up for the added power.
    float gain;
    std::vector<Read> reads;
    // The first target whose source position reaches bin 1024 or beyond. At ratio 0.5 bin 512
    // would read 1024 and is silent; at 0.99 bin 1013 reads 1023.23 and still sounds, while 1014
    // would read 1024.24.
    int firstSilentBin;
};

class Transposition : public ::testing::TestWithParam<TranspositionCase>
{
};

TEST_P (Transposition, TargetBinsReadTheScaledSourcePosition)
{
    const auto& c = GetParam();
    const auto holding = randomCapture (41);
    holding->resynthesise (c.ratio, false);

    // The last source is channel 1's rotated bins.
    const auto& frame = holding->frame;
    const auto* target = frame.spectrum()[1];

    for (const auto& read : c.reads)
    {
        // Linear interpolation between two source bins: position 1.5 gives i = 1 and f = 0.5, the
        // mean of bins 1 and 2, then times the gain.
        const auto i = static_cast<int> (read.sourcePosition);
        const auto f = static_cast<float> (read.sourcePosition - i);
        const Complex expected = (frame.lastSource (i) + (frame.lastSource (i + 1) - frame.lastSource (i)) * f) * c.gain;
        EXPECT_LT (std::abs (target[read.target] - expected), 1e-5f) << "target bin " << read.target;
    }

    for (int k = c.firstSilentBin; k < bins; ++k)
        EXPECT_EQ (target[k], Complex {}) << "target bin " << k;
    EXPECT_EQ (target[0], Complex {});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (
    Ratios, Transposition,
    ::testing::Values (TranspositionCase { "Unison", 1.0f, 1.0f, { { 1, 1 }, { 500, 500 }, { 1023, 1023 } }, nyquist },
                       TranspositionCase { "OctaveUp", 2.0f, 0.70710677f,
                                           { { 1, 0.5 }, { 2, 1 }, { 3, 1.5 }, { 600, 300 }, { 1022, 511 }, { 1023, 511.5 } },
                                           nyquist },
                       TranspositionCase { "OctaveDown", 0.5f, 1.4142135f,
                                           { { 1, 2 }, { 255, 510 }, { 511, 1022 } }, 512 },
                       TranspositionCase { "SlightlyFlat", 0.99f, 1.0f / std::sqrt (0.99f),
                                           { { 1013, 1013.0f / 0.99f }, { 400, 400.0f / 0.99f } }, 1014 }),
    [] (const auto& instance) { return std::string (instance.param.name); });
// clang-format on

TEST (HeldResynthesis, UnisonPassesTheRotatedSourceThroughExactly)
{
    const auto holding = randomCapture (42);
    holding->resynthesise (1.0f, false);
    const auto& held = holding->frame;

    // At ratio 1 the fraction is 0 and the gain 1, so interpolation must add no rounding and the
    // comparison can be exact.
    for (int k = 1; k < nyquist; ++k)
        ASSERT_EQ (held.spectrum()[1][k], held.lastSource (k)) << "bin " << k;
}

TEST (HeldResynthesis, CaptureHopWithZeroPhasesPlaysTheCapturedFrame)
{
    const auto holding = peakyCapture();
    const auto& held = holding->frame;
    // A precondition for the exact comparison below: only a phase of 0 leaves the captured bins
    // unrotated.
    for (int k = 0; k < bins; ++k)
        ASSERT_EQ (held.phases()[k], 0.0f) << "bin " << k;

    holding->resynthesise (1.0f, true);

    for (int ch = 0; ch < 2; ++ch)
    {
        // Bin 0 and the Nyquist bin are silenced whatever was captured, which is why the loop
        // below leaves them out.
        EXPECT_EQ (held.spectrum()[ch][0], Complex {});
        EXPECT_EQ (held.spectrum()[ch][nyquist], Complex {});
        for (int k = 1; k < nyquist; ++k)
            ASSERT_EQ (held.spectrum()[ch][k], held.captured()[ch][k]) << "channel " << ch << ", bin " << k;
    }
    EXPECT_EQ (held.phases()[7], 0.0f) << "the capture hop does not advance phases";
}

TEST (HeldResynthesis, BlurAndRotationKeepTheStereoPhaseDifference)
{
    const auto holding = randomCapture (44);
    holding->resynthesise (1.0f, false, 1.0f);
    const auto& frame = holding->frame;

    for (int k = 1; k < nyquist; ++k)
    {
        // Right times the conjugate of left has the phase difference between the channels as its
        // angle. A rotation shared by both cancels out, so only one applied unequally would change
        // it.
        const auto held = frame.spectrum()[1][k] * std::conj (frame.spectrum()[0][k]);
        const auto captured = frame.captured()[1][k] * std::conj (frame.captured()[0][k]);
        // The remainder brings the difference back to within pi of 0. Angles of 3.1 and -3.1 are
        // 6.2 apart as numbers but only about 0.08 apart on the circle.
        EXPECT_NEAR (std::remainder (std::arg (held) - std::arg (captured), 2.0f * 3.1415927f), 0.0f, 1e-4f) << "bin " << k;
    }
}

TEST (HeldResynthesis, PhasesStayWrappedOverManyHops)
{
    const auto holding = randomCapture (45);
    // The ratio changes between 2.0 and values from 0.7 to 1.7. Unwrapped steps of up to 804 would
    // add up to some 804000 over 1000 hops, where neighbouring floats are 1/16 apart and the phase
    // would be far too coarse.
    for (int hop = 0; hop < 1000; ++hop)
        holding->resynthesise (hop % 3 == 0 ? 2.0f : 0.5f + static_cast<float> (hop % 7) * 0.2f, false);

    for (int k = 0; k < bins; ++k)
        ASSERT_LE (std::fabs (holding->frame.phases()[k]), 3.1415927f) << "bin " << k;
}

class HeldShift : public ::testing::TestWithParam<std::pair<float, int>>
{
};

TEST_P (HeldShift, MovesTheCapturedPeak)
{
    const auto [shift, peakBin] = GetParam();
    const auto holding = captureAfter (sine (4096, 100.0));
    // The shift is in semitones: 7 gives a ratio of 2^(7/12), about 1.498, which moves the peak
    // from bin 100 to 149.8, so bin 150 is the loudest.
    holding->resynthesise (exp2Of (shift / 12.0f), true);
    const auto& held = holding->frame.spectrum()[0];

    int loudest = 0;
    for (int k = 0; k < bins; ++k)
        if (std::abs (held[k]) > std::abs (held[loudest]))
            loudest = k;
    EXPECT_EQ (loudest, peakBin);
}

INSTANTIATE_TEST_SUITE_P (Shifts, HeldShift,
                          ::testing::Values (std::pair { 0.0f, 100 }, std::pair { 12.0f, 200 },
                                             std::pair { -12.0f, 50 }, std::pair { 7.0f, 150 }));

/** The same held spectrum, bit for bit, both channels. */
::testing::AssertionResult sameSpectrum (const StereoSpectrum& a, const StereoSpectrum& b)
{
    // Returns at the first difference, so the failure names the lowest differing bin of the first
    // channel that differs.
    for (int ch = 0; ch < numChannels; ++ch)
        for (int k = 0; k < bins; ++k)
            if (! sameValue (a[ch][k].real(), b[ch][k].real()) || ! sameValue (a[ch][k].imag(), b[ch][k].imag()))
                return ::testing::AssertionFailure() << "channel " << ch << ", bin " << k << ": " << a[ch][k] << " vs " << b[ch][k];

    return ::testing::AssertionSuccess();
}

TEST (HeldResynthesis, BlurredBinsFollowTheAmountAndTheCapture)
{
    // Phases advance the same whatever the blur, so a frame whose amount changed, or that was
    // captured again, must sound exactly like one that only ever knew the new amount and frame.
    const auto changing = randomCapture (47);
    changing->resynthesise (1.5f, true, 0.3f);
    changing->resynthesise (1.5f, false, 0.3f);
    // Only the amount changes here. If the bins blurred at 0.3 were kept for this hop, the result
    // would differ from that of the holding that used 0.8 throughout.
    changing->resynthesise (1.5f, false, 0.8f);

    const auto steady = randomCapture (47);
    // The same number of hops with the same flags as above, so both holdings have reached the same
    // phases when they are compared.
    steady->resynthesise (1.5f, true, 0.8f);
    steady->resynthesise (1.5f, false, 0.8f);
    steady->resynthesise (1.5f, false, 0.8f);
    EXPECT_TRUE (sameSpectrum (changing->frame.spectrum(), steady->frame.spectrum()));

    const auto other = randomCapture (48);
    std::memcpy (changing->live, other->live, sizeof other->live);
    std::memcpy (changing->previous, other->previous, sizeof other->previous);
    // The amount stays at 0.8 across this capture, so the capture itself has to drop the kept
    // blurred bins and the advanced phases, or the old frame would still sound.
    changing->capture();
    changing->resynthesise (1.5f, true, 0.8f);
    other->resynthesise (1.5f, true, 0.8f);
    EXPECT_TRUE (sameSpectrum (changing->frame.spectrum(), other->frame.spectrum()));
}

class HeldResynthesisKernel : public AtEveryWidth<>
{
};

TEST_P (HeldResynthesisKernel, GivesThePlainBitsAtEveryRatioAndBlur)
{
    // Silent and barely audible bins take the blur's other branch.
    const auto plain = randomCapture (46, SimdLevel::plain);
    const auto wide = randomCapture (46, level());

    for (auto* holding : { plain.get(), wide.get() })
    {
        // The random spectra have already been captured at this point, so these edits only take
        // effect through the capture at the end of the loop body.
        for (const int k : { 40, 41, 700 })
            holding->live[0][k] = holding->live[1][k] = {};
        holding->live[1][42] = { 1e-13f, -1e-13f };
        holding->capture();
    }

    // Just above 0.5 a vector's source bins spread the widest; below it (outside the shift
    // range) the transposition is the plain one.
    // clang-format off
    const std::pair<float, float> hops[] = { { 1.0f, 0.0f }, { 2.0f, 0.5f }, { 0.5f, 0.5f }, { 0.50000006f, 0.5f },
                                             { 0.99f, 1.0f }, { 1.4983071f, 0.0001f }, { 0.70710677f, 0.00009f },
                                             { 1.25f, 0.37f }, { 0.3f, 0.37f } };
    // clang-format on
    bool justCaptured = true;

    // Both holdings go through the hops in order without a new capture, so a phase error in one
    // hop carries into the next ones. The amounts 0.0001 and 0.00009 lie on either side of the
    // point where blur begins.
    for (const auto& [ratio, blurAmount] : hops)
    {
        plain->resynthesise (ratio, justCaptured, blurAmount);
        wide->resynthesise (ratio, justCaptured, blurAmount);
        justCaptured = false;

        ASSERT_TRUE (sameSpectrum (wide->frame.spectrum(), plain->frame.spectrum())) << "ratio " << ratio;

        // Phases are compared as well as the spectrum because they have advanced for the next hop,
        // so an error there might not be heard yet. The source bins show whether a mismatch arose
        // before the transposition.
        for (int k = 0; k < bins; ++k)
        {
            ASSERT_TRUE (sameValue (wide->frame.phases()[k], plain->frame.phases()[k])) << "bin " << k;
            ASSERT_EQ (wide->frame.lastSource (k), plain->frame.lastSource (k)) << "bin " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryWidth, HeldResynthesisKernel, everySimdLevel, simdLevelTestName);
} // namespace
