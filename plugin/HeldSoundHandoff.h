#pragma once

#include "engine/HeldSound.h"

#include <atomic>

/**
    Hands what a restore decided about the held sound to the audio thread, which takes it at the
    start of a block: a sound restored from a saved state, or word that whatever is held must go
    and the next frame be captured. One slot that a restore fills and the audio thread empties.
    The audio thread never waits: while another thread works on the slot, it takes the word at a
    later block. The other threads wait for each other and for the few microseconds the audio
    thread spends taking it.
*/
class HeldSoundHandoff
{
public:
    /** Leaves `sound` for the audio thread, in place of anything it has not taken yet. */
    void post (const zadazor::HeldSound& sound) noexcept;

    /** Leaves word for the audio thread to drop what it holds and capture afresh, in place of
        anything it has not taken yet. */
    void postCaptureAnew() noexcept;

    /** Drops anything the audio thread has not taken yet. */
    void cancel() noexcept;

    enum class Pending
    {
        nothing,
        sound,
        captureAnew
    };

    /** What the audio thread has not taken yet, after it has finished taking anything; a
        pending sound is copied into `into`. */
    Pending copyPending (zadazor::HeldSound& into) noexcept;

    /** On the audio thread: hands a posted sound, or nullptr for word to capture afresh, to
        `use` and empties the slot; does nothing when the slot is empty or busy. */
    template <typename Use>
    void take (Use&& use) noexcept
    {
        auto expected = ready;

        if (slot.compare_exchange_strong (expected, taking, std::memory_order_acquire, std::memory_order_relaxed))
        {
            use (holdsSound ? &sound : nullptr);
            slot.store (empty, std::memory_order_release);
        }
    }

private:
    enum State
    {
        empty,
        busy,
        ready,
        taking
    };

    /** Waits until no other thread works on the slot, makes it busy, and tells whether a
        sound was waiting in it. */
    bool claim() noexcept;

    std::atomic<State> slot { empty };
    bool holdsSound = false;
    zadazor::HeldSound sound;
};
