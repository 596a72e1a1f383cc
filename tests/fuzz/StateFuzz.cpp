// libFuzzer target: any bytes, handed to the built module as saved state the way a host opens a
// project: the component restores them, the controller takes them over, and the host saves the
// project again. A crash, a sanitizer report, a hang or a parameter outside its normalised range
// is a finding.
//
// The bytes come in a stream that tells its size (ISizeableStream), as most hosts hand over;
// JUCE's client reads such a stream in one piece.

#include "HostServices.h"
#include "PluginInstance.h"
#include "Vst3Module.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Steinberg;

namespace
{

// The bundle of this build, or the one ZADAZOR_FUZZ_BUNDLE names (a copy kept aside for a long
// run while the tree is rebuilt, or another build of the plug-in).
const char* bundlePath()
{
    const auto* named = std::getenv ("ZADAZOR_FUZZ_BUNDLE");
    return named != nullptr ? named : ZADAZOR_VST3_BUNDLE;
}

// One module and one instance for the whole run: a host keeps its plug-in alive across projects,
// and creating an instance per input would spend the run on construction.
struct FuzzedPlugin
{
    vst3host::HostApplication host;
    vst3host::Vst3Module module { bundlePath() };
    vst3host::PluginInstance plugin { module.factory(), &host };
};

FuzzedPlugin& fuzzedPlugin()
{
    static auto* instance = new FuzzedPlugin;
    return *instance;
}

class SizedMemoryStream final : public MemoryStream, public ISizeableStream
{
public:
    using MemoryStream::MemoryStream;

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
        {
            addRef();
            *obj = static_cast<ISizeableStream*> (this);
            return kResultOk;
        }

        return MemoryStream::queryInterface (iid, obj);
    }

    uint32 PLUGIN_API addRef() override { return MemoryStream::addRef(); }
    uint32 PLUGIN_API release() override { return MemoryStream::release(); }

    tresult PLUGIN_API getStreamSize (int64& streamSize) override
    {
        streamSize = getSize();
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64) override { return kNotImplemented; }
};

void requireNormalisedParameters (Vst::IEditController& controller)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller.getParameterInfo (i, info);
        const auto value = controller.getParamNormalized (info.id);

        if (! (value >= 0.0 && value <= 1.0))
        {
            std::fprintf (stderr, "parameter \"%s\" reads %g after restoring the state\n",
                          vst3host::toUtf8 (info.title).c_str(), value);
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzedPlugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& plugin = fuzzedPlugin().plugin;

    SizedMemoryStream project (const_cast<std::uint8_t*> (data), static_cast<TSize> (size));
    plugin.component->setState (&project);
    project.seek (0, IBStream::kIBSeekSet, nullptr);
    plugin.controller->setComponentState (&project);
    requireNormalisedParameters (*plugin.controller);

    MemoryStream saved;
    plugin.component->getState (&saved);
    return 0;
}
