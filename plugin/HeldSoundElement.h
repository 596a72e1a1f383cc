#pragma once

#include "engine/HeldSound.h"

#include <juce_core/juce_core.h>

#include <memory>

/**
    The held sound as one child element of the saved state, so that a frozen sound stays with
    the song: <HELD version="1" data="..."/>, where data is the standard base64 of the held
    sound's floats in little-endian order: both channels' captured bins (channel 0 first, real
    and imaginary part of each bin), then the phase steps, the capture powers and the phases,
    numBins each.

    A reader takes the first element that is whole: the version it knows, data of exactly the
    expected length, every value playable. Anything else, like an element of a later version,
    is passed over; without a whole one the parameters restore as they would without it.
*/
namespace HeldSoundElement
{
inline constexpr const char* tagName = "HELD";
inline constexpr int version = 1;

/** Floats in the data, and the length of its base64 text. */
inline constexpr int numFloats = zadazor::numChannels * zadazor::numBins * 2 + 3 * zadazor::numBins;
inline constexpr int dataLength = (numFloats * 4 + 2) / 3 * 4;

std::unique_ptr<juce::XmlElement> create (const zadazor::HeldSound& sound);

/** Fills `into` from the state's HELD element and returns true, or returns false, leaving
    `into` in any state, when there is none that is whole. */
bool read (const juce::XmlElement& state, zadazor::HeldSound& into);
} // namespace HeldSoundElement
