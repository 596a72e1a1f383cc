/*
 * Brings a plug-in up from its factory and drives it through a host's life cycle. The constructor
 * creates and initialises the component, then the controller the component names, connects the two
 * and copies the component's state to the controller. After that, state, settings and playback go
 * through the component or its processor, while the controller serves to look up parameters by
 * title. startProcessing and stopProcessing bracket playback, and the destructor undoes the
 * connection and initialisation.
 */
#include "PluginInstance.h"

#include "HostServices.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstring>
#include <stdexcept>

namespace vst3host
{

using namespace Steinberg;

namespace
{

template <typename Interface>
IPtr<Interface> create (IPluginFactory& factory, const TUID classId)
{
    void* object = nullptr;

    if (factory.createInstance (classId, Interface::iid, &object) != kResultOk || object == nullptr)
        return nullptr;

    // The factory hands over an object that already carries a reference for the caller, so adopt
    // takes it without adding another, which would leak the object.
    return IPtr<Interface>::adopt (static_cast<Interface*> (object));
}

} // namespace

void check (tresult result, const char* what)
{
    if (result != kResultOk)
        throw std::runtime_error (std::string (what) + " failed with result " + std::to_string (result));
}

PluginInstance::PluginInstance (IPluginFactory& factory, FUnknown* hostContext)
{
    const auto count = factory.countClasses();

    // The loop ends at the first audio effect class that can be created; one whose creation fails
    // leaves component null and the search goes on.
    for (int32 i = 0; i < count && component == nullptr; ++i)
    {
        PClassInfo info {};

        if (factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            component = create<Vst::IComponent> (factory, info.cid);
    }

    if (component == nullptr)
        throw std::runtime_error ("the factory makes no audio processor component");

    check (component->initialize (hostContext), "IComponent::initialize");
    // FUnknownPtr asks the component for the interface and is null when it has none. Processor and
    // component are then two views of one plug-in object's services, each holding a reference.
    processor = FUnknownPtr<Vst::IAudioProcessor> (component);

    if (processor == nullptr)
        throw std::runtime_error ("the component is no IAudioProcessor");

    TUID controllerId;
    check (component->getControllerClassId (controllerId), "IComponent::getControllerClassId");
    controller = create<Vst::IEditController> (factory, controllerId);

    if (controller == nullptr)
        throw std::runtime_error ("the factory makes no edit controller");

    check (controller->initialize (hostContext), "IEditController::initialize");

    componentConnection = FUnknownPtr<Vst::IConnectionPoint> (component);
    controllerConnection = FUnknownPtr<Vst::IConnectionPoint> (controller);

    // Connection points are optional, so a plug-in lacking either one is used unconnected. The
    // destructor repeats this test to disconnect just what was connected here.
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->connect (controllerConnection);
        controllerConnection->connect (componentConnection);
    }

    MemoryStream state;
    check (component->getState (&state), "IComponent::getState");
    // getState leaves the stream's position at its end; without the rewind the controller would
    // read nothing.
    state.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&state);
}

PluginInstance::~PluginInstance()
{
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }

    // Both halves are disconnected before either terminates, and the smart pointers release the
    // objects only after this body has run.
    controller->terminate();
    component->terminate();
}

Vst::ParamID PluginInstance::parameterId (const std::string& title) const
{
    // Searches by index but returns the parameter's ID, which need not equal the index. The title
    // must match exactly, and the first match wins.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) == kResultOk && toUtf8 (info.title) == title)
            return info.id;
    }

    throw std::runtime_error ("the plug-in has no parameter \"" + title + "\"");
}

std::vector<char> PluginInstance::state() const
{
    MemoryStream stream;
    check (component->getState (&stream), "IComponent::getState");
    // The bytes are copied out because the stream frees its memory on return.
    return { stream.getData(), stream.getData() + stream.getSize() };
}

void PluginInstance::restoreState (std::vector<char> saved)
{
    // The stream works directly on the bytes of saved without owning them, so this by-value copy
    // must live until both calls are done.
    MemoryStream stream (saved.data(), static_cast<TSize> (saved.size()));
    check (component->setState (&stream), "IComponent::setState");

    // JUCE's controller takes the values over but answers kNotImplemented, so the answer
    // tells nothing; the values read back from the controller do.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&stream);
}

void PluginInstance::applySettings (const std::vector<std::pair<std::string, double>>& settings)
{
    vst3host::ParameterChanges changes;

    for (const auto& [title, value] : settings)
    {
        int32 index = 0;
        // index first receives the queue's position and is then overwritten with the point's. A
        // title given twice puts two points at offset 0 of one queue, in the order given.
        changes.addParameterData (parameterId (title), index)->addPoint (0, value, index);
    }

    // A default ProcessData has zero samples and no buses, which makes this call a pure parameter
    // flush.
    Vst::ProcessData data;
    data.inputParameterChanges = &changes;
    check (processor->process (data), "IAudioProcessor::process (parameter flush)");
}

void PluginInstance::startProcessing (double sampleRate, int32 maxBlockSize)
{
    // VST3 wants the setup and bus arrangement fixed while the component is inactive, so setActive
    // comes after them and setProcessing last. maxBlockSize is the upper limit for later process
    // calls.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };
    check (processor->setupProcessing (setup), "IAudioProcessor::setupProcessing");

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    check (processor->setBusArrangements (&stereo, 1, &stereo, 1), "IAudioProcessor::setBusArrangements");
    check (component->activateBus (Vst::kAudio, Vst::kInput, 0, true), "IComponent::activateBus (input)");
    check (component->activateBus (Vst::kAudio, Vst::kOutput, 0, true), "IComponent::activateBus (output)");
    check (component->setActive (true), "IComponent::setActive");
    processor->setProcessing (true);
}

void PluginInstance::stopProcessing()
{
    // The reverse of the start order: processing stops before the component is deactivated. The
    // buses stay activated.
    processor->setProcessing (false);
    component->setActive (false);
}

} // namespace vst3host
