#pragma once

// Loads a VST3 module the way a host on this platform does: the library inside the bundle, its
// entry point (InitDll on Windows, ModuleEntry on Linux), GetPluginFactory, and on unloading the
// exit point (ExitDll, ModuleExit).

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

#include <string>

namespace vst3host
{

class Vst3Module
{
public:
    // Throws std::runtime_error when the module cannot be loaded or lacks an entry point.
    explicit Vst3Module (const std::string& bundleOrLibraryPath);
    ~Vst3Module();

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    Steinberg::IPluginFactory& factory() const { return *pluginFactory; }
    bool entryPointSucceeded() const { return entered; }

    // The exit point's answer; the module stays loaded until destruction.
    bool exit();

private:
    void* handle = nullptr;
    bool entered = false;
    bool exited = false;
    Steinberg::IPtr<Steinberg::IPluginFactory> pluginFactory;
};

} // namespace vst3host
