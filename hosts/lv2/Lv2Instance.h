#pragma once

// The built LV2 bundle hosted through lilv as an LV2 host drives it: parameters through their
// control ports, the host's bypass through the lv2:enabled port, the state through the state
// interface, saved as text the way hosts keep it in a project, with the ports' values.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A parameter's control port as the bundle's description tells LV2 hosts about it.
struct Lv2Parameter
{
    std::string symbol, name;
    float minimum, maximum, defaultValue;
    std::vector<std::string> scalePoints;
    std::vector<std::string> properties; // the port properties' local names, sorted
    std::string unit;                    // the units extension's local name, or empty
    int rangeSteps = 0;                  // 0 when the description states none
};

class Lv2Instance
{
public:
    // The control input ports after the host's own (latency, free-wheeling, enabled), in the
    // order of their indices.
    static std::vector<Lv2Parameter> describedParameterPorts();

    // Whether the description lists any patch parameter (patch:writable or patch:readable).
    static bool describesPatchParameters();

    // A host that states no bound on its block length offers neither the option nor the
    // boundedBlockLength feature.
    static constexpr int noStatedBound = 0;

    // A careless host may connect no control port at all.
    enum class ControlPorts
    {
        connected,
        neverConnected
    };

    // The labels of the presets the bundle describes, as hosts list them.
    static std::vector<std::string> describedPresetLabels();

    // The bundle's folder and its module, which holds the UI's entry point too.
    static std::string bundlePath();
    static std::string modulePath();
    static const char* uri();

    Lv2Instance (double sampleRate, int maxBlockLength, ControlPorts controlPorts = ControlPorts::connected);
    ~Lv2Instance();

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    // Hosts restore a project's state into a new instance before they activate it.
    void activate();
    void deactivate();

    // run() itself makes no call of the host that allocates, so an allocation inside it is the
    // plug-in's. A null buffer is a port the host leaves unconnected.
    void run (const float* left, const float* right, float* outLeft, float* outRight, int numSamples);

    // run() on audio ports that were never connected, as a careless host calls it.
    void runUnconnected (int numSamples);

    // The parameter's control port, by its symbol (the ID a saved state uses), in the port's
    // units, as the host holds it from now on.
    void set (const std::string& parameterId, float value);
    float portValue (const std::string& parameterId) const;

    // Sent with the next run(): a patch:Set message for the parameter of this ID, in its range.
    // (Returned as written, for a test to damage; null when the sequence is full.)
    LV2_Atom_Object* sendPatchSet (const std::string& parameterId, float value);

    // Sent with the next run(): where the host's transport stands, as a time:Position with its
    // frame and speed, which hosts send when playback starts, stops or moves.
    void sendPosition (long long frame, bool rolling);

    // The URID the host maps a URI to.
    static LV2_URID map (const std::string& uri);

    // The forge writing the events the next run() sends, for a test to write any event into,
    // as a careless host writes them.
    LV2_Atom_Forge& events() { return forge; }

    // The next run()'s sequence claims this size, whatever it holds.
    void claimSequenceSize (std::uint32_t bytes) { claimedSequenceSize = bytes; }

    // A time:Position field as a host may send it: its key's URI, and its value as an atom of the
    // numeric type named by its URI (as a Long or an Int, a whole number that type holds).
    struct PositionField
    {
        const char* key;
        const char* type;
        double value;
    };

    // Sent with the next run(): a time:Position of these fields, in this order, returned as
    // written for a test to damage (null when the sequence is full).
    LV2_Atom_Object* sendPosition (const std::vector<PositionField>& fields);

    // The host's bypass: the lv2:enabled control port.
    void setEnabled (bool enabled);

    // Sent with the next run(): a patch:Get, a host asking for every parameter's value.
    void askForValues();

    // The values the plug-in sent the host in the last run(), in the parameters' own units by the
    // ID a saved state uses.
    std::map<std::string, float> valuesSent() const;

    float reportedLatency() const { return latency; }

    std::string saveState();
    void restoreState (const std::string& text);

    // What a UI in the same process is given: the instance (instance-access), the host's URID
    // map, and a port's index by its symbol.
    void* handle() const;
    const LV2_Feature& hostMapFeature() const { return mapFeature; }
    std::uint32_t portIndexOf (const std::string& symbol) const { return portIndex (symbol.c_str()); }

    // The state string the plug-in stores through the state interface's save().
    std::string saveStateString();

    // The state interface's restore() called as a host calls it, with the one property this
    // plug-in saves, its state string, holding the given text; the plug-in's answer.
    int restoreStateString (const std::string& text);

private:
    const LV2_State_Interface& stateInterface() const;
    static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);
    std::uint32_t portIndex (const char* symbol) const;

    const LilvPlugin* plugin;
    LilvInstance* instance = nullptr;

    int32_t maxBlock;
    std::array<LV2_Options_Option, 2> options;
    LV2_Feature mapFeature, unmapFeature, optionsFeature, boundedFeature;
    std::array<const LV2_Feature*, 5> features {};

    std::array<std::uint32_t, 4> audioPorts {};
    std::map<std::string, float> parameterPorts;
    const LV2_URID chunkType;

    LV2_Atom_Forge forge;
    alignas (8) std::array<char, 8192> controlIn {};
    alignas (8) std::array<char, 8192> controlOut {};
    LV2_Atom_Forge_Frame sequenceFrame;
    std::uint32_t claimedSequenceSize = 0;
    bool active = false;
    float enabled = 1.0f, freeWheeling = 0.0f, latency = -1.0f;
};
