# The VST3 SDK headers that JUCE carries, for the test hosts that talk to a module through the
# plain VST3 interfaces. JUCE 7 keeps them in juce_audio_processors; later JUCE 8 releases moved
# them to juce_audio_processors_headless. A Windows build of the test host has no JUCE of its
# own and takes Debian's. Not cached: the answer changes with the JUCE a tree is configured for.
find_path(ZADAZOR_VST3_SDK_INCLUDE pluginterfaces/vst/ivstcomponent.h
    PATHS "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK"
          "${JUCE_MODULES_DIR}/juce_audio_processors_headless/format_types/VST3_SDK"
          /usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK
    NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH
    NO_CACHE
    REQUIRED)
