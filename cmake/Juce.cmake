# JUCE comes from the system package (Debian's juce-modules-source), patched in a copy
# (PatchedJuce.cmake), unless a source checkout is named, which is how the plug-in is built
# against JUCE 8; such a checkout is used as it is.
set(ZADAZOR_JUCE_SOURCE_DIR "" CACHE PATH "A JUCE source checkout to build against instead of the installed JUCE")

if(ZADAZOR_JUCE_SOURCE_DIR)
    add_subdirectory("${ZADAZOR_JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
else()
    include(PatchedJuce)
endif()

# Settings every JUCE compilation of this project shares, so that the plug-in, the test
# hosts and the tools see the same framework.
set(ZADAZOR_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1)

include(JuceWindowsLibraries)
