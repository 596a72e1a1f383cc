/*
 * Posting, cancelling and copying each win the slot by moving it to busy, then publish ready or
 * empty with a release store, which the next claim or take acquires.
 */
#include "plugin/HeldSoundHandoff.h"

#include <thread>

bool HeldSoundHandoff::claim() noexcept
{
    for (;;)
    {
        auto state = slot.load (std::memory_order_relaxed);

        // A weak exchange may fail spuriously, which only costs another round; on success state
        // still holds the value it replaced.
        if ((state == empty || state == ready)
            && slot.compare_exchange_weak (state, busy, std::memory_order_acquire, std::memory_order_relaxed))
            return state == ready;

        std::this_thread::yield();
    }
}

void HeldSoundHandoff::post (const zadazor::HeldSound& newSound) noexcept
{
    claim();
    sound = newSound;
    holdsSound = true;
    slot.store (ready, std::memory_order_release);
}

void HeldSoundHandoff::postCaptureAnew() noexcept
{
    claim();
    holdsSound = false;
    slot.store (ready, std::memory_order_release);
}

void HeldSoundHandoff::cancel() noexcept
{
    claim();
    slot.store (empty, std::memory_order_release);
}

HeldSoundHandoff::Pending HeldSoundHandoff::copyPending (zadazor::HeldSound& into) noexcept
{
    const bool pending = claim();

    // Read while the slot is ours: once released, a restore may overwrite it.
    const auto what = ! pending ? Pending::nothing : holdsSound ? Pending::sound
                                                                : Pending::captureAnew;

    if (what == Pending::sound)
        into = sound;

    // Copying takes nothing: a pending word goes back to ready, so the audio thread still finds
    // it.
    slot.store (pending ? ready : empty, std::memory_order_release);
    return what;
}
