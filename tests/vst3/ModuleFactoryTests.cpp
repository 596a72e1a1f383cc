// Reads the module's factory through the VST3 interfaces alone, as any host does before it
// instantiates anything, and checks the identity and class IDs hosts file projects under.
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace
{
using namespace Steinberg;

// Packs the first character into the highest byte: "Duru" becomes 0x44757275. The parameter type
// takes only arrays of five characters, four plus the terminator, and the uint8 casts prevent sign
// extension.
constexpr uint32 fourCharCode (const char (&code)[5])
{
    return uint32 (uint8 (code[0])) << 24 | uint32 (uint8 (code[1])) << 16 | uint32 (uint8 (code[2])) << 8
           | uint32 (uint8 (code[3]));
}

constexpr uint32 manufacturerCode = fourCharCode ("Duru");
constexpr uint32 pluginCode = fourCharCode ("tC5q");

// The two IDs differ only in their second word; the codes in the last two words are shared.
const TUID componentId = INLINE_UID (0xABCDEF01, 0x9182FAEB, manufacturerCode, pluginCode);
const TUID controllerId = INLINE_UID (0xABCDEF01, 0x1234ABCD, manufacturerCode, pluginCode);

std::string moduleBinaryPath()
{
    // dlopen needs the binary inside the bundle folder, here the one for 64-bit x86 Linux.
    return std::string (ZADAZOR_VST3_BUNDLE) + "/Contents/x86_64-linux/Zadazor Keep 7a1e93b2.so";
}

std::string toString (const char16* text)
{
    // Keeps only the low byte of each UTF-16 unit, which is enough for the ASCII texts compared
    // here.
    std::string result;
    for (; *text != 0; ++text)
        result += char (*text);
    return result;
}

// Loads the binary for each test and takes it down in reverse: the factory is released, then
// ModuleExit runs, then the library is closed. That order matters because the factory's code and
// ModuleExit both live in the library. GoogleTest calls TearDown even after a fatal failure in
// SetUp, hence the null checks and the null defaults of the fields.
class ModuleFactory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves every function at once, so a missing symbol fails here with a message
        // from dlerror. RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
        handle = dlopen (moduleBinaryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();

        moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
        moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory"));
        ASSERT_NE (moduleEntry, nullptr);
        ASSERT_NE (moduleExit, nullptr);
        ASSERT_NE (getFactory, nullptr);

        // VST3 requires ModuleEntry, given the library handle, to succeed before the factory is
        // requested.
        ASSERT_TRUE (moduleEntry (handle));
        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    void TearDown() override
    {
        if (factory != nullptr)
            factory->release();
        if (moduleExit != nullptr)
        {
            EXPECT_TRUE (moduleExit());
        }
        if (handle != nullptr)
            dlclose (handle);
    }

    // The result is null if the factory lacks the interface; otherwise the caller owns a reference
    // and must release it. The iid must match Interface, as the cast does not check it.
    template <typename Interface>
    Interface* query (const TUID iid)
    {
        Interface* result = nullptr;
        factory->queryInterface (iid, reinterpret_cast<void**> (&result));
        return result;
    }

    void* handle = nullptr;
    bool (*moduleEntry) (void*) = nullptr;
    bool (*moduleExit)() = nullptr;
    IPluginFactory* factory = nullptr;
};

TEST_F (ModuleFactory, ReportsTheVendor)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Zuridaz");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, Vst::kDefaultFactoryFlags);
}

TEST_F (ModuleFactory, ListsTheComponentAndTheControllerUnderTheirClassIds)
{
    // TUID is an array and cannot be copied into a member by initialisation, so the row points to
    // it; dereferencing gives the full 16 bytes back to memcmp.
    struct Expected
    {
        const char* category;
        const TUID* cid;
    };
    const Expected expected[] = {
        { kVstAudioEffectClass, &componentId },
        { kVstComponentControllerClass, &controllerId },
    };

    // JUCE 8.0.0 to 8.0.8 list a third class, which would tell a host which older plug-ins this
    // one replaces; later releases list it only for plug-ins that name such plug-ins.
#if JUCE_MAJOR_VERSION == 8 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER <= 8
    ASSERT_EQ (factory->countClasses(), 3);
    // The extra class sits at index 2, so the loop over indices 0 and 1 serves both cases.
    PClassInfo compatibility {};
    ASSERT_EQ (factory->getClassInfo (2, &compatibility), kResultOk);
    EXPECT_STREQ (compatibility.category, "Plugin Compatibility Class");
#else
    ASSERT_EQ (factory->countClasses(), 2);
#endif
    // The newer interfaces describe the same classes with more fields, so all three must agree at
    // each index.
    auto* factory2 = query<IPluginFactory2> (IPluginFactory2_iid);
    auto* factory3 = query<IPluginFactory3> (IPluginFactory3_iid);
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    for (int32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        PClassInfo info {};
        ASSERT_EQ (factory->getClassInfo (i, &info), kResultOk);
        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_STREQ (info.name, "Zadazor Keep 7a1e93b2");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        // Class IDs are raw bytes without a terminator, so they are compared by length, not as
        // strings.
        EXPECT_EQ (std::memcmp (info.cid, *expected[i].cid, sizeof (TUID)), 0);

        PClassInfo2 info2 {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info2), kResultOk);
        EXPECT_STREQ (info2.category, expected[i].category);
        EXPECT_STREQ (info2.name, "Zadazor Keep 7a1e93b2");
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_STREQ (info2.subCategories, "Fx");
        EXPECT_STREQ (info2.vendor, "Zuridaz");
        EXPECT_STREQ (info2.version, "1.0.0");
        EXPECT_STREQ (info2.sdkVersion, kVstVersionString);
        EXPECT_EQ (std::memcmp (info2.cid, *expected[i].cid, sizeof (TUID)), 0);

        PClassInfoW infoW {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &infoW), kResultOk);
        // This structure holds name, vendor and version in UTF-16 but the subcategories in plain
        // char, hence the two kinds of comparison.
        EXPECT_EQ (toString (infoW.name), "Zadazor Keep 7a1e93b2");
        EXPECT_EQ (toString (infoW.vendor), "Zuridaz");
        EXPECT_EQ (toString (infoW.version), "1.0.0");
        EXPECT_STREQ (infoW.subCategories, "Fx");
        EXPECT_EQ (std::memcmp (infoW.cid, *expected[i].cid, sizeof (TUID)), 0);
    }

    factory2->release();
    factory3->release();
}

TEST_F (ModuleFactory, ClassIdsCarryTheCodesMostSignificantCharacterFirst)
{
    // On Linux the SDK lays an inline UID out word by word, big-endian.
    const unsigned char expected[16] = { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB,
                                         'D', 'u', 'r', 'u', 't', 'C', '5', 'q' };
    // Class 0 is the component. Its bytes are spelled out because componentId is built by the same
    // macro and fourCharCode: a change to either could alter the expected ID unnoticed. Here 'D',
    // the top byte of the manufacturer code, must be at byte 8 and 't' at byte 12.
    PClassInfo info {};
    ASSERT_EQ (factory->getClassInfo (0, &info), kResultOk);
    EXPECT_EQ (std::memcmp (info.cid, expected, 16), 0);
}
} // namespace
