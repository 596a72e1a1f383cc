#pragma once

#include "engine/Crossfade.h"
#include "engine/DisplayLevels.h"
#include "engine/EngineDimensions.h"
#include "engine/EngineParameters.h"
#include "engine/HeldFrame.h"
#include "engine/HeldSnapshot.h"
#include "engine/HeldSound.h"
#include "engine/kernels/LiveKernels.h"
#include "engine/OnePoleSmoother.h"
#include "engine/SpectralBlur.h"
#include "engine/StreamRings.h"
#include "engine/Transform.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace zadazor
{
/** State of the engine as the editor shows it. */
enum class EngineStatus : std::int32_t
{
    Ready = 0,           ///< freeze off and nothing held; the live path sounds
    WaitingForFrame = 1, ///< freeze on, waiting for a hop with a full input ring to capture
    Holding = 2,         ///< freeze on and a frame captured; the held spectrum sounds
    Releasing = 3        ///< freeze off while the crossfade back to live is under way
};

/** What the host says of the song while a block plays. */
struct SongPosition
{
    enum class Transport
    {
        unknown, ///< the host says nothing this block
        stopped,
        playing
    };

    Transport transport = Transport::unknown;

    /** While playing: the song position of the block's first input sample, in samples. */
    std::int64_t sample = 0;

    static SongPosition playingAt (std::int64_t sample) noexcept { return { Transport::playing, sample }; }
    static SongPosition stopped() noexcept { return { Transport::stopped, 0 }; }

    /** The position `samples` later in the same block. */
    SongPosition advancedBy (int samples) const noexcept
    {
        return { transport, transport == Transport::playing ? later (sample, samples) : sample };
    }

    /** `sample` plus `samples`, held at the ends of the type: a host may place its song anywhere
        in it, up to the last sample. */
    static constexpr std::int64_t later (std::int64_t sample, int samples) noexcept
    {
        constexpr auto last = std::numeric_limits<std::int64_t>::max();
        constexpr auto first = std::numeric_limits<std::int64_t>::min();

        if (samples > 0 && sample > last - samples)
            return last;

        if (samples < 0 && sample < first - samples)
            return first;

        return sample + samples;
    }
};

/**
    The spectral freeze engine: a 2048-point STFT with a hop of 256 samples, a spectral
    blur, a freeze that captures one stereo frame and resynthesises it with its measured
    phase steps, transposed and blurred, a crossfade between the live and the held
    spectrum, and the levels the editor draws.

    It owns one component per concept and runs each hop in a fixed order: analysis, live
    levels, capture, crossfade, held resynthesis and held levels, status, then blend and
    overlap-add. Everything lives in fixed arrays inside the object, so nothing allocates
    after construction, and nothing on the audio path is virtual.

    The output must match an independent model bit for bit, so every computation is single
    precision in the stated order (built without contraction or fast-math); only the blur's
    running power sums and window means use double. Where bins or butterflies are computed
    several at a time, each lane performs the same IEEE operations as the one-at-a-time
    definition.

    Threading: processBlock runs on the audio thread only, and reset never concurrently
    with it. status() and displayLevels() may be read from any thread; their values are
    individually atomic.
*/
class FreezeEngine
{
public:
    static_assert (std::atomic<EngineStatus>::is_always_lock_free, "status must be lock-free");

    /** Builds the tables; the smoothers stand still until the first reset. The vector
        kernels run at `level` or the widest the CPU supports below it; every level gives
        the same bits. */
    explicit FreezeEngine (SimdLevel level = widestSimdLevel()) noexcept;

    FreezeEngine (const FreezeEngine&) = delete;
    FreezeEngine& operator= (const FreezeEngine&) = delete;
    FreezeEngine (FreezeEngine&&) = delete;
    FreezeEngine& operator= (FreezeEngine&&) = delete;

    /** Prepares for a sample rate (below 1 Hz acts as 1 Hz): clears the stream and starts the
        smoothers at the given mix, blur and shift, with no glide. Anything held is dropped, as
        in a freshly built engine. The freeze switch is taken over by the next block. */
    void reset (double sampleRate, const EngineParameters& parameters) noexcept;

    /** A host's re-activation at a sample rate: as reset, except that a captured frame held
        while `parameters` still have the switch on goes on. Then only the input is cleared, and
        the held sound plays on at full level from the first sample, its frames already in the
        output playing out and the hops keeping their places. */
    void reactivate (double sampleRate, const EngineParameters& parameters) noexcept;

    /** Holds `sound` from the next hop on, at full level and without a capture, as if the
        switch had been on since it was captured; what was held or armed before is replaced.
        Returns false, changing nothing, when the sound is not playable. Runs on the audio
        thread, or where reset runs. */
    bool restoreHeld (const HeldSound& sound) noexcept;

    /** Copies what is held into `into` and returns true, or returns false when no captured frame
        is held with the switch on. Any thread but the audio thread; it never makes the audio
        thread wait. */
    bool readHeld (HeldSound& into) const noexcept { return snapshot.read (into); }

    /** Streams numSamples stereo samples through the engine in place. The parameters are
        taken over once, before the first sample; an edge of the freeze switch arms or
        disarms a capture.

        A hop runs at every 256th sample. While the host plays, the hops fall where the song
        position of the next input sample is a multiple of 256. Where the song jumps (playback
        starts, or a position is not where the last block ended) the next hop moves there, the
        glides end at the block's values, the crossfade settles where the switch has it, and a
        capture waits for a whole frame from after the jump; a position that stands where the
        last block started, as a host reports one it cannot give below 0, changes nothing.
        While stopped, or without a position, the hops go on every 256 samples. */
    void processBlock (float* left, float* right, int numSamples, const EngineParameters& parameters,
                       SongPosition position = {}) noexcept;

    /** Ends the glides at once at these values, as a restored project starts. */
    void jumpTo (const EngineParameters& parameters) noexcept;

    EngineStatus status() const noexcept { return published.load (std::memory_order_relaxed); }

    /** The live and held levels for the editor. */
    const DisplayLevels& displayLevels() const noexcept { return levels; }

    /** The vector width the engine's kernels run at. */
    SimdLevel simdLevel() const noexcept { return transform.simdLevel(); }

    /** The held frame, for inspection; nothing outside the engine needs to change it. */
    const HeldFrame& heldFrame() const noexcept { return held; }

private:
    void prepare (double sampleRate, const EngineParameters& parameters, bool keepHeld) noexcept;
    void followSong (SongPosition position, int numSamples, const EngineParameters& parameters) noexcept;
    void processHop() noexcept;
    void analyse (int channel) noexcept;
    void resynthesise (int channel, float heldWeight, bool liveSounds, bool heldSounds, float blurAmount) noexcept;
    EngineStatus statusAfterHop() const noexcept;
    bool isHolding() const noexcept { return freezeOn && ! capturePending; }

    DisplayLevels levels;
    std::atomic<EngineStatus> published { EngineStatus::Ready };

    StreamRings stream;
    Transform transform;
    const LiveKernels* kernels;
    alignas (64) StereoSpectrum liveSpectrum {};
    alignas (64) StereoSpectrum previousSpectrum {};
    HeldFrame held;
    HeldSnapshot snapshot;
    SpectralBlur blur;
    Crossfade crossfade;

    bool freezeOn = false;
    bool capturePending = false;

    // Whether the last hop analysed a full input ring. A capture measures each bin's phase step
    // against that analysis; against a frame partly silent, as the first after a reset or a jump
    // is, the bins of one peak measure different steps and the held sound would beat, sinking
    // by up to 14 dB every few seconds.
    bool previousAnalysisWhole = false;

    // The song position the next block should start at while following the host's play, and
    // where the last positioned block started.
    bool following = false;
    std::int64_t expectedPosition = 0;
    std::int64_t lastPosition = 0;

    OnePoleSmoother mixSmoother;
    OnePoleSmoother shiftSmoother;
    OnePoleSmoother blurSmoother;

    /** The mix of each sample up to the next hop. */
    float mixPerSample[hopSize] {};
};
} // namespace zadazor
