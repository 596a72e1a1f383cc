/*
 * Cuts each block into runs that end where a hop falls due, streams them through the rings with a
 * per-sample mix, and at each hop turns both channels into spectra, blends live with held bins and
 * overlap-adds the result. Two flags carry the freeze state: freezeOn follows the switch, and
 * capturePending stays set from its rising edge until a hop can capture. The published status is
 * derived from these flags and the crossfade. Both channels share one transform buffer, so each
 * spectrum is moved out before the next channel is analysed.
 */
#include "engine/FreezeEngine.h"

#include "engine/maths/Exp.h"

#include <algorithm>

namespace zadazor
{
namespace
{
/** Time constants of the smoothers, in seconds. */
constexpr float mixTimeConstant = 0.018f;
constexpr float shiftAndBlurTimeConstant = 0.045f;
} // namespace

FreezeEngine::FreezeEngine (SimdLevel level) noexcept
    : levels (level),
      stream (level),
      transform (level),
      kernels (&liveKernels (level)),
      held (level),
      blur (level)
{
}

void FreezeEngine::reset (double sampleRate, const EngineParameters& parameters) noexcept
{
    prepare (sampleRate, parameters, false);
}

void FreezeEngine::reactivate (double sampleRate, const EngineParameters& parameters) noexcept
{
    // The argument is evaluated before prepare overwrites the flags, so isHolding() still
    // describes the state before re-activation. An armed but unfinished capture does not count as
    // held.
    prepare (sampleRate, parameters, switchIsOn (parameters.freeze) && isHolding());
}

void FreezeEngine::prepare (double sampleRate, const EngineParameters& parameters, bool keepHeld) noexcept
{
    // Written as a comparison so that a NaN rate also falls back to 1 Hz.
    const auto rate = static_cast<float> (sampleRate > 1.0 ? sampleRate : 1.0);

    mixSmoother.setCoefficient (OnePoleSmoother::coefficientFor (1.0f, rate, mixTimeConstant));
    // These two smoothers step once per hop, not per sample like the mix, so their coefficient
    // spans 256 samples: about 5.3 ms at 48 kHz against the 45 ms time constant.
    const float hopCoeff = OnePoleSmoother::coefficientFor (static_cast<float> (hopSize), rate, shiftAndBlurTimeConstant);
    shiftSmoother.setCoefficient (hopCoeff);
    blurSmoother.setCoefficient (hopCoeff);
    crossfade.prepare (rate);

    // A held sound goes on from the frames it already added to the output; the live stream
    // starts afresh either way.
    if (keepHeld)
        stream.clearInput();
    else
        stream.clear();

    previousAnalysisWhole = false;
    following = false;

    // The first hop moves the live spectrum to the previous one.
    std::fill (&liveSpectrum[0][0], &liveSpectrum[0][0] + numChannels * numBins, Complex {});
    std::fill (&previousSpectrum[0][0], &previousSpectrum[0][0] + numChannels * numBins, Complex {});

    // When nothing is kept, this is false even if the switch is on, so the next block sees a
    // rising edge and arms a capture. When a sound is kept, there is no edge and it holds on.
    freezeOn = keepHeld;
    capturePending = false;

    if (keepHeld)
        crossfade.holdFully();
    else
        snapshot.withdraw();

    jumpTo (parameters);

    levels.clear();
    published.store (keepHeld ? EngineStatus::Holding : EngineStatus::Ready, std::memory_order_relaxed);
}

void FreezeEngine::jumpTo (const EngineParameters& parameters) noexcept
{
    shiftSmoother.jumpTo (parameters.shift);
    blurSmoother.jumpTo (parameters.blur);
    mixSmoother.jumpTo (parameters.mix);
}

bool FreezeEngine::restoreHeld (const HeldSound& sound) noexcept
{
    if (! sound.isPlayable())
        return false;

    held.restore (sound);
    snapshot.publish (held.captured(), held.phaseSteps(), held.powers(), held.phases());
    // Set here so that a following block with the switch on sees no edge and arms no capture over
    // the restored sound; a block with it off releases it normally.
    freezeOn = true;
    capturePending = false;
    crossfade.holdFully();
    published.store (EngineStatus::Holding, std::memory_order_relaxed);
    return true;
}

void FreezeEngine::processBlock (float* left, float* right, int numSamples, const EngineParameters& parameters,
                                 SongPosition position) noexcept
{
    // Only an edge of the switch arms or disarms a capture; a switch that stays on
    // after a capture keeps holding.
    const bool on = switchIsOn (parameters.freeze);

    if (on != freezeOn)
    {
        freezeOn = on;
        capturePending = on;
        snapshot.withdraw();
        const auto next = on ? EngineStatus::WaitingForFrame
                             : (crossfade.heldAmount() > 0.0f ? EngineStatus::Releasing : EngineStatus::Ready);
        published.store (next, std::memory_order_relaxed);
    }

    shiftSmoother.setTarget (parameters.shift);
    blurSmoother.setTarget (parameters.blur);
    mixSmoother.setTarget (parameters.mix);

    // Comes after the targets are set, so that a jump can end the glides, and before the loop,
    // because it may move the next hop.
    followSong (position, numSamples, parameters);

    for (int done = 0; done < numSamples;)
    {
        // With the next hop 100 samples away, a block of 600 is cut into runs of 100, 256 and 244,
        // leaving 12 samples to the hop after.
        const int run = std::min (numSamples - done, stream.nextRunLength());
        mixSmoother.fill (mixPerSample, run);

        if (stream.exchange (left + done, right + done, mixPerSample, run))
            processHop();

        done += run;
    }
}

void FreezeEngine::followSong (SongPosition position, int numSamples, const EngineParameters& parameters) noexcept
{
    using Transport = SongPosition::Transport;

    if (position.transport == Transport::stopped)
    {
        following = false;
        return;
    }

    if (position.transport == Transport::playing)
    {
        const auto at = position.sample;
        // Two blocks of 512 both reported at 0 give an expected position of 512 but a last
        // position of 0, so the second counts as standing still, not as a jump back.
        const bool stoodStill = following && at == lastPosition && at != expectedPosition;
        lastPosition = at;

        if (! stoodStill && (! following || at != expectedPosition))
        {
            // The grid is the song's: what the host played before cannot move it, and a render of
            // the same song hops at the same samples in every pass.
            stream.alignHops (at, transform.hannWindow());
            stream.restartCount();
            jumpTo (parameters);
            crossfade.settle (isHolding());
            published.store (statusAfterHop(), std::memory_order_relaxed);
            expectedPosition = at;
        }

        following = true;
    }

    // A block of unknown transport still advances the expectation, so a position that returns
    // where it should is not taken for a jump.
    if (following)
        expectedPosition = SongPosition::later (expectedPosition, numSamples);
}

void FreezeEngine::processHop() noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        analyse (ch);

    levels.computeLiveLevels (liveSpectrum);

    bool justCaptured = false;

    // Two whole frames one hop apart are needed, which takes 2048 + 256 = 2304 samples from an
    // empty ring.
    if (capturePending && stream.isFull() && previousAnalysisWhole)
    {
        held.captureFrame (liveSpectrum, previousSpectrum);
        capturePending = false;
        justCaptured = true;
    }

    // Updated only after the capture test, which needs the previous hop's answer.
    previousAnalysisWhole = stream.isFull();

    const float shift = shiftSmoother.next();
    const float blurAmount = blurSmoother.next();

    // A pending capture counts as off, so switching on again during a release lets the old frame
    // go on fading until the new one is taken.
    crossfade.advance (freezeOn && ! capturePending);

    if (crossfade.heldAmount() > 0.0f)
    {
        // The shift in semitones becomes a frequency ratio: 12 gives 2, -12 gives 0.5. This also
        // runs during a release, so the fading sound keeps its phases moving.
        held.resynthesiseHeld (exp2Of (shift / 12.0f), justCaptured, blurAmount, stream.lastHopInterval());
        levels.computeHeldLevels (held.spectrum());
    }

    // Follows the resynthesis so that the published phases are the ones this hop sounds with.
    // Later hops change only the phases, so the rest is published once per capture.
    if (justCaptured)
        snapshot.publish (held.captured(), held.phaseSteps(), held.powers(), held.phases());
    else if (isHolding())
        snapshot.publishPhases (held.phases());

    published.store (statusAfterHop(), std::memory_order_relaxed);

    const float w = crossfade.heldWeight();
    const bool liveSounds = w < 1.0f;
    const bool heldSounds = crossfade.heldAmount() > 0.0f;

    for (int ch = 0; ch < numChannels; ++ch)
        resynthesise (ch, w, liveSounds, heldSounds, blurAmount);
}

void FreezeEngine::analyse (int channel) noexcept
{
    stream.windowedFrame (channel, transform.hannWindow(), transform.buffer());

    transform.fftInPlace (false);

    // The spectrum this replaces is the previous hop's, which a capture in this hop reads.
    kernels->centre (interleaved (transform.buffer()), interleaved (liveSpectrum[channel]), interleaved (previousSpectrum[channel]));
}

EngineStatus FreezeEngine::statusAfterHop() const noexcept
{
    if (freezeOn)
        return capturePending ? EngineStatus::WaitingForFrame : EngineStatus::Holding;

    return crossfade.heldAmount() > 0.0f ? EngineStatus::Releasing : EngineStatus::Ready;
}

void FreezeEngine::resynthesise (int channel, float heldWeight, bool liveSounds, bool heldSounds, float blurAmount) noexcept
{
    Complex* const bins = transform.buffer();
    const HalfSpectrum& live = liveSpectrum[channel];

    // The live bins are staged in the transform's buffer, blurred or not, then blended in
    // place.
    if (liveSounds)
        blur.blurOrCopy (live, bins, 0, numBins, blurAmount);

    // With liveSounds false, bins still holds values left from an earlier transform, so the flag
    // has to go along with the weight.
    kernels->synthesise (interleaved (bins), interleaved (held.spectrum()[channel]), heldWeight, liveSounds, heldSounds);
    transform.fftInPlace (true);
    stream.overlapAdd (channel, transform.hannWindow(), bins);
}
} // namespace zadazor
