/*
 * Turns a bundle path into a plug-in instance: it scans the bundle for plug-in descriptions, picks
 * the one with the expected name and instantiates it, throwing RenderError at the first step that
 * fails.
 */
#include "PluginLoader.h"

#include "RenderError.h"

#include "plugin/ZadazorKeep.h"

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle)
{
    const auto path = bundle.getFullPathName();

    if (! bundle.exists())
        throw RenderError ("no such plug-in bundle: " + path);

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);

    if (found.isEmpty())
        throw RenderError ("cannot load " + path + " as a VST3 plug-in");

    // The parameters are matched by the names this plug-in gives them, so any other plug-in is refused.
    const auto* description = [&]() -> const juce::PluginDescription* {
        for (const auto* candidate : found)
            if (candidate->name == ZadazorKeep::pluginName)
                return candidate;

        return nullptr;
    }();

    // The empty list was refused above, so getFirst() is valid here and the message can name what
    // the bundle holds instead.
    if (description == nullptr)
        throw RenderError (path + " holds \"" + found.getFirst()->name + "\", not \"" + ZadazorKeep::pluginName + "\"");

    juce::String error;
    // The rate and block size are starting values; preparePlugin() sets the real ones before any
    // block is processed.
    auto instance = format.createInstanceFromDescription (*description, 48000.0, 512, error);

    if (instance == nullptr)
        throw RenderError ("cannot load " + path + ": " + error);

    return instance;
}
