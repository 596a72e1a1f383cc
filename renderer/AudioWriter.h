#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** A writer of `format` onto `stream`, taking ownership of the stream only when it succeeds (the
    stream is left in place otherwise), or nullptr. 32 bits per sample means IEEE float for WAV,
    as it always has; JUCE 8.0.9 replaced the call that takes these values one by one with
    options, so the version in use picks the call. */
inline std::unique_ptr<juce::AudioFormatWriter> createAudioWriter (juce::AudioFormat& format,
                                                                   std::unique_ptr<juce::OutputStream>& stream,
                                                                   double sampleRate, int numChannels, int bitsPerSample)
{
#if JUCE_VERSION >= 0x80009
    const auto options = juce::AudioFormatWriterOptions()
                             .withSampleRate (sampleRate)
                             .withNumChannels (numChannels)
                             .withBitsPerSample (bitsPerSample);
    return format.createWriterFor (stream, options);
#else
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bitsPerSample, {}, 0));

    if (writer != nullptr)
        stream.release();

    return writer;
#endif
}
