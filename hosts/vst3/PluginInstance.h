#pragma once

// One instance of a plug-in's processor component and its edit controller, connected to each
// other and initialised as a host does before use.

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <string>
#include <utility>
#include <vector>

namespace vst3host
{

// Throws std::runtime_error naming the call when a result is not kResultOk.
void check (Steinberg::tresult result, const char* what);

class PluginInstance
{
public:
    PluginInstance (Steinberg::IPluginFactory& factory, Steinberg::FUnknown* hostContext);
    ~PluginInstance();

    PluginInstance (const PluginInstance&) = delete;
    PluginInstance& operator= (const PluginInstance&) = delete;

    Steinberg::Vst::ParamID parameterId (const std::string& title) const;

    std::vector<char> state() const;

    // Restores saved state into the component and hands it to the controller, as a host does
    // when it opens a project.
    void restoreState (std::vector<char> saved);

    // Hands normalised values, by parameter title, to the processor the way a host flushes them
    // outside playback: a process call without audio.
    void applySettings (const std::vector<std::pair<std::string, double>>& settings);

    // Stereo in and out, set up, activated and processing, as a host starts playback.
    void startProcessing (double sampleRate, Steinberg::int32 maxBlockSize);
    void stopProcessing();

    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;

private:
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentConnection;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> controllerConnection;
};

} // namespace vst3host
