/*
 * Finds the library inside a bundle, loads it, calls its entry point and takes the factory from
 * it. Two sets of small helpers with the same names hide the differences between Windows and
 * Linux, so the class itself has no platform branches. Unloading runs in the reverse order: the
 * factory is released, the exit point is called, and the library is closed last, because the code
 * behind the first two lives in it.
 */
#include "Vst3Module.h"

#include <stdexcept>

#ifdef _WIN32
    #include <windows.h>
#else
    #include <dlfcn.h>
    #include <sys/stat.h>
#endif

namespace vst3host
{

namespace
{

// Works without special cases: with no separator, npos + 1 wraps to 0 and the whole path is the
// name, and with no dot the whole name is kept. Only the last extension goes, so "a/My.Plug.vst3"
// gives "My.Plug".
std::string stem (const std::string& path)
{
    auto name = path.substr (path.find_last_of ("/\\") + 1);
    return name.substr (0, name.rfind ('.'));
}

using GetFactoryFunction = Steinberg::IPluginFactory*(PLUGIN_API*) ();

#ifdef _WIN32
std::wstring toWide (const std::string& text)
{
    const auto length = MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring result (static_cast<std::size_t> (length), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, result.data(), length);
    result.resize (static_cast<std::size_t> (length - 1));
    return result;
}

using EntryFunction = bool (*)();

bool isDirectory (const std::string& path)
{
    const auto attributes = GetFileAttributesW (toWide (path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void* openLibrary (const std::string& path) { return LoadLibraryW (toWide (path).c_str()); }
void closeLibrary (void* handle) { FreeLibrary (static_cast<HMODULE> (handle)); }

template <typename Function>
Function findFunction (void* handle, const char* name)
{
    return reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name)));
}

// A missing entry point and one that returns false give the same answer.
bool enterModule (void* handle)
{
    auto entry = findFunction<EntryFunction> (handle, "InitDll");
    return entry != nullptr && entry();
}

bool exitModule (void* handle)
{
    auto exitPoint = findFunction<EntryFunction> (handle, "ExitDll");
    return exitPoint != nullptr && exitPoint();
}
#else
using EntryFunction = bool (*) (void*);
using ExitFunction = bool (*)();

bool isDirectory (const std::string& path)
{
    struct stat info {};
    return stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}

// RTLD_LOCAL keeps the module's symbols from resolving references in libraries loaded later.
void* openLibrary (const std::string& path) { return dlopen (path.c_str(), RTLD_LAZY | RTLD_LOCAL); }
void closeLibrary (void* handle) { dlclose (handle); }

template <typename Function>
Function findFunction (void* handle, const char* name)
{
    return reinterpret_cast<Function> (dlsym (handle, name));
}

bool enterModule (void* handle)
{
    // Unlike InitDll, ModuleEntry is given the library handle.
    auto entry = findFunction<EntryFunction> (handle, "ModuleEntry");
    return entry != nullptr && entry (handle);
}

bool exitModule (void* handle)
{
    auto exitPoint = findFunction<ExitFunction> (handle, "ModuleExit");
    return exitPoint != nullptr && exitPoint();
}
#endif

// A bundle "<Name>.vst3" keeps its library in Contents/<architecture folder>/.
std::string libraryPath (std::string path)
{
    // With a trailing separator left on, stem would return an empty name. The size test keeps a
    // lone "/" intact.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();

    // Anything but a directory is taken to be the library itself. A path that does not exist also
    // goes this way and fails on loading.
    if (! isDirectory (path))
        return path;

#ifdef _WIN32
    return path + "/Contents/x86_64-win/" + stem (path) + ".vst3";
#else
    // For example, "/p/Foo.vst3" becomes "/p/Foo.vst3/Contents/x86_64-linux/Foo.so".
    return path + "/Contents/x86_64-linux/" + stem (path) + ".so";
#endif
}

} // namespace

Vst3Module::Vst3Module (const std::string& bundleOrLibraryPath)
{
    const auto path = libraryPath (bundleOrLibraryPath);
    handle = openLibrary (path);

    if (handle == nullptr)
        throw std::runtime_error ("cannot load " + path);

    // A false answer is only recorded, and loading carries on.
    entered = enterModule (handle);

    auto getFactory = findFunction<GetFactoryFunction> (handle, "GetPluginFactory");
    auto* factoryObject = getFactory != nullptr ? getFactory() : nullptr;

    if (factoryObject == nullptr)
    {
        // The destructor does not run for an object whose constructor throws, so the exit point
        // and the library are dealt with by hand.
        exit();
        closeLibrary (handle);
        throw std::runtime_error (path + " gives no plug-in factory");
    }

    // GetPluginFactory hands over a reference that the caller owns. Adopting it adds no second
    // one, which would never be released.
    pluginFactory = Steinberg::IPtr<Steinberg::IPluginFactory>::adopt (factoryObject);
}

Vst3Module::~Vst3Module()
{
    pluginFactory = nullptr;
    exit();
    closeLibrary (handle);
}

// Calls the exit point at most once; later calls return false. It also drops the factory, so
// factory() must not be used afterwards, and instances must be gone before.
bool Vst3Module::exit()
{
    if (exited)
        return false;

    exited = true;
    pluginFactory = nullptr;
    return exitModule (handle);
}

} // namespace vst3host
