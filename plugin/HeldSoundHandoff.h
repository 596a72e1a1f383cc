#pragma once

#include "engine/HeldSound.h"

#include <atomic>

/**
    Hands a held sound restored from a saved state to the audio thread, which takes it at the
    start of a block: one slot that a restore fills and the audio thread empties. The audio
    thread never waits: while another thread works on the slot, it takes the sound at a later
    block. The other threads wait for each other and for the few microseconds the audio thread
    spends taking the sound.
*/
class HeldSoundHandoff
{
public:
    /** Leaves `sound` for the audio thread, in place of one it has not taken yet. */
    void post (const zadazor::HeldSound& sound) noexcept;

    /** Drops a sound the audio thread has not taken yet. */
    void cancel() noexcept;

    /** Copies a sound the audio thread has not taken yet into `into` and returns true, or
        returns false when there is none, after the audio thread has finished taking one. */
    bool copyPending (zadazor::HeldSound& into) noexcept;

    /** On the audio thread: hands a posted sound to `use` and empties the slot; does nothing
        when there is none or the slot is busy. */
    template <typename Use>
    void take (Use&& use) noexcept
    {
        auto expected = ready;

        if (slot.compare_exchange_strong (expected, taking, std::memory_order_acquire, std::memory_order_relaxed))
        {
            use (static_cast<const zadazor::HeldSound&> (sound));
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
    zadazor::HeldSound sound;
};
