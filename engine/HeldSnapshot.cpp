/*
 * Stores the held sound word by word with relaxed atomics, ordered against readers by fences
 * around a counter. publish sends everything, publishPhases refreshes only the phases of the frame
 * already there, and withdraw just clears the flag, each between beginWrite and endWrite. read
 * copies without blocking the writer and retries until the counter proves the copy whole.
 */
#include "engine/HeldSnapshot.h"

#include <thread>

namespace zadazor
{
namespace
{
void store (std::atomic<float>* to, const float* from, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        to[i].store (from[i], std::memory_order_relaxed);
}

void load (float* to, const std::atomic<float>* from, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        to[i] = from[i].load (std::memory_order_relaxed);
}
} // namespace

void HeldSnapshot::beginWrite() noexcept
{
    // The fence keeps the odd count ahead of the stores that follow: a reader that sees one of
    // those new words also sees that the count has moved.
    sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
}

void HeldSnapshot::endWrite() noexcept
{
    // Release makes the stored words visible to a reader whose acquire load finds this even count.
    sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_release);
}

void HeldSnapshot::publish (const StereoSpectrum& captured, const float* newPhaseSteps, const float* newPowers,
                            const float* newPhases) noexcept
{
    beginWrite();
    store (spectrum, interleaved (captured[0]), spectrumWords);
    store (phaseSteps, newPhaseSteps, numBins);
    store (powers, newPowers, numBins);
    store (phases, newPhases, numBins);
    holding.store (true, std::memory_order_relaxed);
    endWrite();
}

void HeldSnapshot::publishPhases (const float* newPhases) noexcept
{
    beginWrite();
    store (phases, newPhases, numBins);
    endWrite();
}

void HeldSnapshot::withdraw() noexcept
{
    if (! holding.load (std::memory_order_relaxed))
        return;

    beginWrite();
    holding.store (false, std::memory_order_relaxed);
    endWrite();
}

// When this returns false, `into` may still hold part of an abandoned attempt.
bool HeldSnapshot::read (HeldSound& into) const noexcept
{
    for (int attempt = 0;; ++attempt)
    {
        const auto before = sequence.load (std::memory_order_acquire);

        if ((before & 1u) == 0)
        {
            const bool held = holding.load (std::memory_order_relaxed);

            if (held)
            {
                load (interleaved (into.captured[0]), spectrum, spectrumWords);
                load (into.phaseSteps, phaseSteps, numBins);
                load (into.powers, powers, numBins);
                load (into.phases, phases, numBins);
            }

            std::atomic_thread_fence (std::memory_order_acquire);

            // With 4 read before and 5 or 6 now, a write overlapped the copy, so it is dropped.
            if (sequence.load (std::memory_order_relaxed) == before)
                return held;
        }

        // A hop takes microseconds; past a few tries the writer has been preempted mid-hop.
        if (attempt >= 4)
            std::this_thread::yield();
    }
}
} // namespace zadazor
