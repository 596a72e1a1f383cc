#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

/** A failure reported to the user as one line, ending the program with a non-zero status. */
struct RenderError : std::runtime_error
{
    explicit RenderError (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};

/** The command line itself is wrong: an unknown option, a missing or malformed value. */
struct UsageError : RenderError
{
    using RenderError::RenderError;
};
