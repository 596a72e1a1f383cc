# One compilation of JUCE with VST3 hosting and the audio formats, shared by every host-side
# executable (test hosts, the renderer), so JUCE is not rebuilt for each of them.
add_library(zadazor_juce_host STATIC)

target_link_libraries(zadazor_juce_host
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# juce_add_* targets get the system image libraries that juce_graphics needs; a plain
# library has to ask for them.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(zadazor_juce_host PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# Debian's JUCE leaves out the FLAC and Ogg Vorbis code bundled with JUCE and compiles against
# the system's libraries instead; a JUCE source checkout carries its own.
if(NOT ZADAZOR_JUCE_SOURCE_DIR)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZADAZOR_AUDIO_CODECS REQUIRED IMPORTED_TARGET flac vorbisfile vorbisenc vorbis ogg)
    target_link_libraries(zadazor_juce_host PRIVATE PkgConfig::ZADAZOR_AUDIO_CODECS)
endif()

target_compile_definitions(zadazor_juce_host
    PUBLIC
        ${ZADAZOR_JUCE_DEFINITIONS}
        JUCE_PLUGINHOST_VST3=1
        JUCE_STANDALONE_APPLICATION=1
    INTERFACE
        $<TARGET_PROPERTY:zadazor_juce_host,COMPILE_DEFINITIONS>)

target_include_directories(zadazor_juce_host
    INTERFACE
        $<TARGET_PROPERTY:zadazor_juce_host,INCLUDE_DIRECTORIES>)

set_target_properties(zadazor_juce_host PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
zadazor_quiet_juce_false_positives(zadazor_juce_host)
