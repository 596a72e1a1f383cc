/*
 * Acts as a small LV2 host around one plug-in, loaded through lilv from a fixed bundle. The static
 * methods read the bundle's description; an instance owns the port values and the event buffers
 * that the plug-in is connected to. Between runs an atom sequence stays open in controlIn: the
 * send methods append events to it, run closes it, lets the plug-in process the block and opens an
 * empty one. Replies stay in controlOut for valuesSent until the next run. State is saved and
 * restored either through lilv or by calling the plug-in's state interface directly.
 */
#include "Lv2Instance.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace
{
constexpr const char* pluginUri = ZADAZOR_LV2_URI;

// The host's URID map: every URI once, numbered from 1, and back.
struct UridTable
{
    std::mutex mutex;
    std::vector<std::string> uris;

    // Searches the list from the start and appends the URI if it is new, so a URI keeps its number
    // for the life of the process. The first one gets 1, which leaves 0 free to mean no URID.
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& table = *static_cast<UridTable*> (handle);
        const std::lock_guard<std::mutex> lock (table.mutex);

        for (std::size_t i = 0; i < table.uris.size(); ++i)
            if (table.uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);

        table.uris.emplace_back (uri);
        return static_cast<LV2_URID> (table.uris.size());
    }

    static const char* unmap (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        auto& table = *static_cast<UridTable*> (handle);
        const std::lock_guard<std::mutex> lock (table.mutex);
        // 0 and numbers not yet given out yield null. The range test comes first because urid - 1
        // would wrap around for 0.
        return urid >= 1 && urid <= table.uris.size() ? table.uris[urid - 1].c_str() : nullptr;
    }
};

UridTable uridTable;
LV2_URID_Map uridMap { &uridTable, UridTable::map };
LV2_URID_Unmap uridUnmap { &uridTable, UridTable::unmap };

// Shares the table that the plug-in is handed through its map feature, so both sides agree on the
// numbers. An unknown URI is added, not rejected.
LV2_URID urid (const std::string& uri) { return uridMap.map (uridMap.handle, uri.c_str()); }

// One world for the process, holding the bundle under test only.
struct World
{
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;

    World()
    {
        // lilv expects a bundle URI to end with a slash, hence the one added to the path.
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, ZADAZOR_LV2_BUNDLE "/");
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        LilvNode* uri = lilv_new_uri (world, pluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);

        if (plugin == nullptr)
            throw std::runtime_error ("the LV2 bundle does not describe " + std::string (pluginUri));

        // lilv reads the plug-in's data file on first use; the parameters' descriptions are in it.
        lilv_plugin_get_num_ports (plugin);
    }
};

// The bundle is loaded on the first call. If the constructor throws, the static stays
// uninitialised and the next call tries again.
World& world()
{
    static World instance;
    return instance;
}
} // namespace

// Lists the control inputs that carry no designation, in port index order. The constructor uses
// the same list to set up parameterPorts, so a port skipped here cannot be reached with set.
std::vector<Lv2Parameter> Lv2Instance::describedParameterPorts()
{
    auto* lilv = world().world;
    const auto* plugin = world().plugin;
    const auto uri = [lilv] (const char* text) { return lilv_new_uri (lilv, text); };
    LilvNode* inputPort = uri (LV2_CORE__InputPort);
    LilvNode* controlPort = uri (LV2_CORE__ControlPort);
    LilvNode* designation = uri (LV2_CORE__designation);
    LilvNode* unitPredicate = uri ("http://lv2plug.in/ns/extensions/units#unit");
    LilvNode* rangeSteps = uri ("http://lv2plug.in/ns/ext/port-props#rangeSteps");
    // Returns the part after the last # or /, so a URI ending in "units#db" gives "db". With
    // neither character present, find_last_of gives npos, adding 1 wraps to 0 and the whole text
    // is returned.
    const auto localName = [] (const LilvNode* node) {
        const std::string text = lilv_node_as_uri (node);
        return text.substr (text.find_last_of ("#/") + 1);
    };
    std::vector<Lv2Parameter> parameters;

    for (uint32_t index = 0; index < lilv_plugin_get_num_ports (plugin); ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);

        if (! lilv_port_is_a (plugin, port, inputPort) || ! lilv_port_is_a (plugin, port, controlPort))
            continue;

        // Only the presence of a designation counts, not its value. The returned node belongs to
        // the caller and must be freed before moving on.
        if (LilvNode* designated = lilv_port_get (plugin, port, designation))
        {
            lilv_node_free (designated);
            continue;
        }

        Lv2Parameter parameter;
        parameter.symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
        LilvNode* name = lilv_port_get_name (plugin, port);
        parameter.name = lilv_node_as_string (name);
        lilv_node_free (name);

        LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (plugin, port, &defaultValue, &minimum, &maximum);

        // One port without a default, minimum or maximum ends the whole listing, and with it the
        // construction of any Lv2Instance.
        if (defaultValue == nullptr || minimum == nullptr || maximum == nullptr)
            throw std::runtime_error (parameter.symbol + " has no whole range");

        parameter.defaultValue = lilv_node_as_float (defaultValue);
        parameter.minimum = lilv_node_as_float (minimum);
        parameter.maximum = lilv_node_as_float (maximum);

        for (auto* node : { defaultValue, minimum, maximum })
            lilv_node_free (node);

        LilvNodes* properties = lilv_port_get_properties (plugin, port);
        LILV_FOREACH (nodes, i, properties)
        parameter.properties.push_back (localName (lilv_nodes_get (properties, i)));
        lilv_nodes_free (properties);
        // Sorted so that the result does not depend on the order in which lilv returns the
        // properties.
        std::sort (parameter.properties.begin(), parameter.properties.end());

        if (LilvNode* unit = lilv_port_get (plugin, port, unitPredicate))
        {
            parameter.unit = localName (unit);
            lilv_node_free (unit);
        }

        if (LilvNode* steps = lilv_port_get (plugin, port, rangeSteps))
        {
            parameter.rangeSteps = lilv_node_as_int (steps);
            lilv_node_free (steps);
        }

        // A description holds no order of its scale points; hosts list them by value.
        LilvScalePoints* points = lilv_port_get_scale_points (plugin, port);
        // Pairs sort by value first and by label on a tie: (1, "On") and (0, "Off") come out as
        // "Off", "On". Only the labels are kept.
        std::vector<std::pair<float, std::string>> valuesAndLabels;
        LILV_FOREACH (scale_points, i, points)
        {
            const LilvScalePoint* point = lilv_scale_points_get (points, i);
            valuesAndLabels.emplace_back (lilv_node_as_float (lilv_scale_point_get_value (point)),
                                          lilv_node_as_string (lilv_scale_point_get_label (point)));
        }
        lilv_scale_points_free (points);
        std::sort (valuesAndLabels.begin(), valuesAndLabels.end());

        for (const auto& point : valuesAndLabels)
            parameter.scalePoints.push_back (point.second);

        parameters.push_back (parameter);
    }

    for (auto* node : { inputPort, controlPort, designation, unitPredicate, rangeSteps })
        lilv_node_free (node);

    return parameters;
}

// Tells whether the description names any patch:writable or patch:readable property of the
// plug-in. The null object in the query matches anything, so one such statement is enough.
bool Lv2Instance::describesPatchParameters()
{
    auto* lilv = world().world;
    LilvNode* plugin = lilv_new_uri (lilv, pluginUri);
    auto found = false;

    for (const auto* access : { LV2_PATCH__writable, LV2_PATCH__readable })
    {
        LilvNode* property = lilv_new_uri (lilv, access);
        found = found || lilv_world_ask (lilv, plugin, property, nullptr);
        lilv_node_free (property);
    }

    lilv_node_free (plugin);
    return found;
}

std::string Lv2Instance::bundlePath()
{
    return ZADAZOR_LV2_BUNDLE;
}

std::string Lv2Instance::modulePath()
{
    const std::string bundle = bundlePath();
    // For a bundle path ending in "/demo.lv2" the name is "demo.lv2" and the result ends in
    // "/demo.lv2/libdemo.so". This needs a path with no trailing slash and a four-character ".lv2"
    // ending.
    const auto name = bundle.substr (bundle.find_last_of ('/') + 1);
    return bundle + "/lib" + name.substr (0, name.size() - std::string (".lv2").size()) + ".so";
}

const char* Lv2Instance::uri()
{
    return pluginUri;
}

void* Lv2Instance::handle() const
{
    return lilv_instance_get_handle (instance);
}

// Returns one label per preset in the order lilv gives them, with an empty string for a preset
// that has no label, so the length equals the number of presets.
std::vector<std::string> Lv2Instance::describedPresetLabels()
{
    auto* lilv = world().world;
    LilvNode* presetClass = lilv_new_uri (lilv, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri (lilv, LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related (world().plugin, presetClass);
    std::vector<std::string> labels;

    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        // A preset's own data may sit in a separate file that the bundle only refers to. It has to
        // be loaded before the label is looked up.
        lilv_world_load_resource (lilv, preset);
        LilvNode* text = lilv_world_get (lilv, preset, label, nullptr);
        labels.emplace_back (text != nullptr ? lilv_node_as_string (text) : "");
        lilv_node_free (text);
    }

    lilv_nodes_free (presets);
    lilv_node_free (label);
    lilv_node_free (presetClass);
    return labels;
}

// Instantiates the plug-in first, then connects the control ports, and last opens the input
// sequence. The features and ports are addresses of members of this object, so it must stay in
// place for as long as the plug-in can use them.
Lv2Instance::Lv2Instance (double sampleRate, int maxBlockLength, ControlPorts controlPorts)
    : plugin (world().plugin), maxBlock (maxBlockLength), chunkType (urid (LV2_ATOM__Chunk))
{
    options[0] = { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urid (LV2_ATOM__Int), &maxBlock };
    // A zeroed entry ends the option list, just as the null pointer ends the feature list below.
    options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
    mapFeature = { LV2_URID__map, &uridMap };
    unmapFeature = { LV2_URID__unmap, &uridUnmap };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    // With no stated bound, the plug-in sees neither the options nor the bounded block length
    // feature, only the two URID ones.
    if (maxBlockLength == noStatedBound)
        features = { &mapFeature, &unmapFeature, nullptr };

    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());

    if (instance == nullptr)
        throw std::runtime_error ("the LV2 plug-in did not instantiate");

    // Initialising the forge maps the atom types it writes, so it must come before any atom is
    // forged.
    lv2_atom_forge_init (&forge, &uridMap);

    for (const auto& parameter : describedParameterPorts())
        parameterPorts[parameter.symbol] = parameter.defaultValue;

    if (controlPorts == ControlPorts::connected)
    {
        // The plug-in receives the address of the value inside the map. Later writes by set and
        // setPortValue therefore reach it without reconnecting, provided the entries stay where
        // they are.
        for (auto& [symbol, value] : parameterPorts)
            lilv_instance_connect_port (instance, portIndex (symbol.c_str()), &value);

        lilv_instance_connect_port (instance, portIndex ("in"), controlIn.data());
        lilv_instance_connect_port (instance, portIndex ("out"), controlOut.data());
        lilv_instance_connect_port (instance, portIndex ("enabled"), &enabled);
        lilv_instance_connect_port (instance, portIndex ("freeWheeling"), &freeWheeling);
        lilv_instance_connect_port (instance, portIndex ("latency"), &latency);
    }
    const char* audioSymbols[] { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2" };

    // The indices are looked up once here, so run can connect the audio buffers without searching
    // by symbol.
    for (std::size_t i = 0; i < audioPorts.size(); ++i)
        audioPorts[i] = portIndex (audioSymbols[i]);

    // Leaves the sequence open on purpose: events may be appended as soon as the constructor
    // returns, and run closes it.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlIn.data()), controlIn.size());
    lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
}

Lv2Instance::~Lv2Instance()
{
    // LV2 requires an active instance to be deactivated before it is cleaned up.
    if (active)
        lilv_instance_deactivate (instance);

    lilv_instance_free (instance);
}

// The active flag makes repeated calls harmless: the plug-in sees activate and deactivate strictly
// in turn, and the destructor knows whether a deactivate is still due.
void Lv2Instance::activate()
{
    if (! active)
        lilv_instance_activate (instance);

    active = true;
}

void Lv2Instance::deactivate()
{
    if (active)
        lilv_instance_deactivate (instance);

    active = false;
}

// Turns a port symbol into its index in the description. An unknown symbol throws, so a renamed
// port shows up here and not as a bad connection.
std::uint32_t Lv2Instance::portIndex (const char* symbol) const
{
    LilvNode* node = lilv_new_string (world().world, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, node);
    lilv_node_free (node);

    if (port == nullptr)
        throw std::runtime_error (std::string ("no port ") + symbol);

    return lilv_port_get_index (plugin, port);
}

// Changes the host's copy, which the plug-in reads through its connected port at the next run. The
// value is not clamped to the port's range, and an unknown id throws instead of adding an entry.
void Lv2Instance::set (const std::string& parameterId, float value)
{
    const auto port = parameterPorts.find (parameterId);

    if (port == parameterPorts.end())
        throw std::runtime_error ("no control port " + parameterId);

    port->second = value;
}

// Returns what the host holds for the port, which need not be the value the plug-in is using. An
// unknown id throws from at.
float Lv2Instance::portValue (const std::string& parameterId) const
{
    return parameterPorts.at (parameterId);
}

// Appends a patch:Set event at frame 0 of the next block, naming the parameter as the plug-in's
// URI, a colon and the id. The returned pointer leads into controlIn, so the caller can still
// alter the event, but only until run resets the buffer. Null means that the object's header did
// not fit.
LV2_Atom_Object* Lv2Instance::sendPatchSet (const std::string& parameterId, float value)
{
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&forge, 0);
    const auto written = lv2_atom_forge_object (&forge, &object, 0, urid (LV2_PATCH__Set));
    lv2_atom_forge_key (&forge, urid (LV2_PATCH__property));
    lv2_atom_forge_urid (&forge, urid (std::string (pluginUri) + ":" + parameterId));
    lv2_atom_forge_key (&forge, urid (LV2_PATCH__value));
    lv2_atom_forge_float (&forge, value);
    lv2_atom_forge_pop (&forge, &object);
    return written != 0 ? reinterpret_cast<LV2_Atom_Object*> (lv2_atom_forge_deref (&forge, written)) : nullptr;
}

LV2_URID Lv2Instance::map (const std::string& uri)
{
    return urid (uri);
}

// Appends a time:Position event holding just the given fields, each written as the atom type it
// names. This allows the same key to be sent in different types. The result follows the same rules
// as that of sendPatchSet.
LV2_Atom_Object* Lv2Instance::sendPosition (const std::vector<PositionField>& fields)
{
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&forge, 0);
    const auto written = lv2_atom_forge_object (&forge, &object, 0, urid (LV2_TIME__Position));

    for (const auto& field : fields)
    {
        lv2_atom_forge_key (&forge, urid (field.key));
        // As a std::string the type is compared with the URI literals by text, not by address.
        // Types other than Long, Int and Float are sent as Double; the integer casts drop the
        // fraction, so 480.7 becomes 480.
        const std::string type = field.type;

        if (type == LV2_ATOM__Long)
            lv2_atom_forge_long (&forge, static_cast<int64_t> (field.value));
        else if (type == LV2_ATOM__Int)
            lv2_atom_forge_int (&forge, static_cast<int32_t> (field.value));
        else if (type == LV2_ATOM__Float)
            lv2_atom_forge_float (&forge, static_cast<float> (field.value));
        else
            lv2_atom_forge_double (&forge, field.value);
    }

    lv2_atom_forge_pop (&forge, &object);
    return written != 0 ? reinterpret_cast<LV2_Atom_Object*> (lv2_atom_forge_deref (&forge, written)) : nullptr;
}

// Sends a patch:Get that names no property. Any answer is written during the next run and can then
// be read with valuesSent.
void Lv2Instance::askForValues()
{
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_object (&forge, &object, 0, urid (LV2_PATCH__Get));
    lv2_atom_forge_pop (&forge, &object);
}

// Collects the patch:Set events that the plug-in wrote in the last run, keyed by parameter id. If
// a parameter occurs more than once, the last event wins.
std::map<std::string, float> Lv2Instance::valuesSent() const
{
    std::map<std::string, float> values;
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (controlOut.data());

    // Before each run the buffer is marked as a chunk. If the plug-in wrote no sequence, that type
    // is still there and there are no events to walk.
    if (sequence->atom.type != urid (LV2_ATOM__Sequence))
        return values;

    const auto prefix = std::string (pluginUri) + ":";

    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != urid (LV2_ATOM__Object))
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        // Both pointers stay null when the object lacks the key, which the next test relies on.
        lv2_atom_object_get (object, urid (LV2_PATCH__property), &property, urid (LV2_PATCH__value), &value, 0);

        if (object->body.otype != urid (LV2_PATCH__Set) || property == nullptr || value == nullptr)
            continue;

        const std::string uri = uridUnmap.unmap (uridUnmap.handle, reinterpret_cast<const LV2_Atom_URID*> (property)->body);

        // Cutting off the prefix leaves the id: the plug-in's URI followed by ":gain" gives
        // "gain". Booleans become 1 or 0, and values of other types are left out.
        if (value->type == urid (LV2_ATOM__Float))
            values[uri.substr (prefix.size())] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        else if (value->type == urid (LV2_ATOM__Bool))
            values[uri.substr (prefix.size())] = reinterpret_cast<const LV2_Atom_Bool*> (value)->body != 0 ? 1.0f : 0.0f;
    }

    return values;
}

// Sends the shortest useful transport event: the frame as a Long, and a speed of 1 when rolling or
// 0 when stopped.
void Lv2Instance::sendPosition (long long frame, bool rolling)
{
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_object (&forge, &object, 0, urid (LV2_TIME__Position));
    lv2_atom_forge_key (&forge, urid (LV2_TIME__frame));
    lv2_atom_forge_long (&forge, frame);
    lv2_atom_forge_key (&forge, urid (LV2_TIME__speed));
    lv2_atom_forge_float (&forge, rolling ? 1.0f : 0.0f);
    lv2_atom_forge_pop (&forge, &object);
}

void Lv2Instance::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled ? 1.0f : 0.0f;
}

// Runs one block. The audio buffers are connected anew each time, so the caller may pass different
// ones, and the input events queued since the last run are delivered and then discarded.
void Lv2Instance::run (const float* left, const float* right, float* outLeft, float* outRight, int numSamples)
{
    lilv_instance_connect_port (instance, audioPorts[0], const_cast<float*> (left));
    lilv_instance_connect_port (instance, audioPorts[1], const_cast<float*> (right));
    lilv_instance_connect_port (instance, audioPorts[2], outLeft);
    lilv_instance_connect_port (instance, audioPorts[3], outRight);

    lv2_atom_forge_pop (&forge, &sequenceFrame);

    // A nonzero claimedSequenceSize replaces the size in the sequence header for this run only. It
    // must be written after the events, because the forge updates that same field as it appends.
    if (claimedSequenceSize != 0)
        reinterpret_cast<LV2_Atom*> (controlIn.data())->size = claimedSequenceSize;

    claimedSequenceSize = 0;
    auto* out = reinterpret_cast<LV2_Atom*> (controlOut.data());
    // LV2 has the host announce the room for output in the atom's size, not counting the 8-byte
    // header: a buffer of 4096 bytes is announced as 4088.
    out->size = static_cast<uint32_t> (controlOut.size() - sizeof (LV2_Atom));
    out->type = chunkType;

    lilv_instance_run (instance, static_cast<uint32_t> (numSamples));

    // Starts an empty sequence at the beginning of the buffer. Pointers returned earlier by the
    // send methods no longer lead to their events.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlIn.data()), controlIn.size());
    lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
}

// Connects nothing and leaves both event buffers alone, so queued events remain queued for the
// next call of run.
void Lv2Instance::runUnconnected (int numSamples)
{
    lilv_instance_run (instance, static_cast<uint32_t> (numSamples));
}

// Callback through which lilv reads port values while saving. It returns a pointer into this
// object, with no copy made, and null with size 0 for a symbol it does not know.
const void* Lv2Instance::portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto& host = *static_cast<Lv2Instance*> (self);
    *size = sizeof (float);
    *type = urid (LV2_ATOM__Float);

    if (std::strcmp (symbol, "enabled") == 0)
        return &host.enabled;

    if (std::strcmp (symbol, "freeWheeling") == 0)
        return &host.freeWheeling;

    if (const auto port = host.parameterPorts.find (symbol); port != host.parameterPorts.end())
        return &port->second;

    *size = 0;
    return nullptr;
}

// Counterpart of portValue, called by lilv for each port value in a restored state. Values that
// are not a single float and symbols that match nothing are ignored without an error.
void Lv2Instance::setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    auto& host = *static_cast<Lv2Instance*> (self);

    if (size != sizeof (float) || type != urid (LV2_ATOM__Float))
        return;

    if (std::strcmp (symbol, "enabled") == 0)
        std::memcpy (&host.enabled, value, sizeof (float));
    else if (const auto port = host.parameterPorts.find (symbol); port != host.parameterPorts.end())
        std::memcpy (&port->second, value, sizeof (float));
}

// lilv combines the port values it gets from portValue with whatever the plug-in stores through
// its own state interface, and the result is returned as text for restoreState.
std::string Lv2Instance::saveState()
{
    LilvState* state = lilv_state_new_from_instance (plugin, instance, &uridMap, nullptr, nullptr, nullptr, nullptr,
                                                     portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                                     features.data());
    char* text = lilv_state_to_string (world().world, &uridMap, &uridUnmap, state, "urn:zadazor:test-state", nullptr);
    std::string result (text);
    // The text was allocated by lilv and must be released by it, after the copy into result.
    lilv_free (text);
    lilv_state_free (state);
    return result;
}

void Lv2Instance::restoreState (const std::string& text)
{
    LilvState* state = lilv_state_new_from_string (world().world, &uridMap, text.c_str());

    if (state == nullptr)
        throw std::runtime_error ("lilv could not read the saved state");

    // Port values arrive through setPortValue, so the plug-in sees them at its next run, while its
    // own state is restored during this call.
    lilv_state_restore (state, instance, setPortValue, this, 0, features.data());
    lilv_state_free (state);
}

// Fetches the plug-in's save and restore functions directly, so the two methods below can see
// exactly what it stores and returns, without lilv in between.
const LV2_State_Interface& Lv2Instance::stateInterface() const
{
    const auto* descriptor = lilv_instance_get_descriptor (instance);
    const auto* state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));

    if (state == nullptr)
        throw std::runtime_error ("the LV2 plug-in has no state interface");

    return *state;
}

std::string Lv2Instance::saveStateString()
{
    std::string text;
    // A lambda without captures converts to the C function pointer that save expects, so the
    // destination travels as the handle. Each stored property overwrites the last, whatever its
    // key.
    const auto store = [] (LV2_State_Handle handle, uint32_t, const void* value, size_t size, uint32_t, uint32_t) {
        // The size of an atom string counts its closing zero: "abc" arrives with size 4 and three
        // characters are kept. Size 0 gives an empty string.
        static_cast<std::string*> (handle)->assign (static_cast<const char*> (value), size > 0 ? size - 1 : 0);
        return static_cast<LV2_State_Status> (LV2_STATE_SUCCESS);
    };
    stateInterface().save (lilv_instance_get_handle (instance), store, &text, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    return text;
}

// Offers the plug-in a single string property, StateString under its own URI, and returns the
// status that its restore function reports instead of throwing on failure.
int Lv2Instance::restoreStateString (const std::string& text)
{
    struct Property
    {
        LV2_URID key, type;
        // Only a reference is kept, which is enough because restore is finished before text can go
        // away.
        const std::string& value;
    };

    const Property property { urid (std::string (pluginUri) + ":StateString"), urid (LV2_ATOM__String), text };
    const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        const auto& stored = *static_cast<const Property*> (handle);

        // Null is how LV2 reports that a property is not stored, so the plug-in finds every other
        // key missing.
        if (key != stored.key)
            return nullptr;

        *size = stored.value.size() + 1;
        *type = stored.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        // The size set above includes the closing zero that c_str provides, matching what
        // saveStateString strips off.
        return stored.value.c_str();
    };

    return stateInterface().restore (lilv_instance_get_handle (instance), retrieve, const_cast<Property*> (&property), 0, features.data());
}
