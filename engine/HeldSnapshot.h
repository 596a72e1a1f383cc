#pragma once

#include "engine/HeldSound.h"

#include <atomic>
#include <cstdint>

namespace zadazor
{
/**
    The held sound as another thread may read it while the audio thread goes on holding it: a
    project is saved on the host's main thread while audio runs, and the audio thread must
    neither wait for that nor allocate.

    A sequence lock with one writer: the writer makes the sequence odd, stores, and makes it
    even again; a reader copies between two reads of the sequence and starts again when the
    sequence was odd or moved, so a copy never mixes two hops. Every value is an atomic word
    read and written without ordering of its own, so the copy is free of data races. The
    writer is the audio thread, or the thread of the activation calls while audio is stopped.
*/
class HeldSnapshot
{
public:
    /** Publishes a new held frame with its phase steps, capture powers and phases; from now on
        something is held. */
    void publish (const StereoSpectrum& captured, const float* newPhaseSteps, const float* newPowers,
                  const float* newPhases) noexcept;

    /** Publishes the running phases after a hop of the frame published last. */
    void publishPhases (const float* phases) noexcept;

    /** From now on nothing is held. */
    void withdraw() noexcept;

    /** Copies the held sound into `into` and returns true, or returns false when nothing is
        held. May wait for the writer to finish a hop; never call it on the audio thread. */
    bool read (HeldSound& into) const noexcept;

private:
    static constexpr int spectrumWords = numChannels * numBins * 2;

    void beginWrite() noexcept;
    void endWrite() noexcept;

    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<bool> holding { false };
    std::atomic<float> spectrum[spectrumWords] {};
    std::atomic<float> phaseSteps[numBins] {};
    std::atomic<float> powers[numBins] {};
    std::atomic<float> phases[numBins] {};
};
} // namespace zadazor
