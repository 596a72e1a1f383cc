#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A file written beside its target under a hidden temporary name and renamed over the target
    only when complete, so a failed or interrupted run never leaves a half-written target. */
class ReplacingFile
{
public:
    explicit ReplacingFile (const juce::File& target);

    /** Opens the temporary file; throws RenderError when it cannot be created. */
    std::unique_ptr<juce::FileOutputStream> createStream() const;

    /** Flushes the stream and throws RenderError if any write to it failed. */
    void checkWritten (juce::FileOutputStream& stream) const;

    /** Puts the finished file in the target's place in one step; its stream must be closed. */
    void commit();

private:
    juce::String failureMessage (const juce::String& reason) const;

    juce::File target;
    juce::TemporaryFile temporary;
};
