# JUCE comes from the system package (Debian's juce-modules-source), patched in a copy
# (PatchedJuce.cmake), unless a source checkout is named, which is how the plug-in is built
# against JUCE 8. The patch series is written for Debian's JUCE only, so a checkout would go
# without every fix in cmake/juce-patches (see its README.md); that is allowed only when asked for.
set(ZADAZOR_JUCE_SOURCE_DIR "" CACHE PATH "A JUCE source checkout to build against instead of the installed JUCE")
option(ZADAZOR_JUCE_UNPATCHED "Build against ZADAZOR_JUCE_SOURCE_DIR without the JUCE patches, leaving out the tests that need them" OFF)

if(ZADAZOR_JUCE_SOURCE_DIR)
    file(GLOB unapplied_patches RELATIVE "${CMAKE_CURRENT_LIST_DIR}/juce-patches" "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
    list(SORT unapplied_patches)
    list(JOIN unapplied_patches "\n  " unapplied_list)

    if(NOT ZADAZOR_JUCE_UNPATCHED)
        message(FATAL_ERROR
            "There is no patch series for the JUCE in ${ZADAZOR_JUCE_SOURCE_DIR}. Built against it, the "
            "plug-in would go without these fixes (cmake/juce-patches/README.md says which ones JUCE "
            "itself has since made):\n  ${unapplied_list}\n"
            "Configure with -DZADAZOR_JUCE_UNPATCHED=ON to build it anyway; the tests of the patched "
            "faults are then left out.")
    endif()

    message(WARNING
        "Building against ${ZADAZOR_JUCE_SOURCE_DIR} without the JUCE patches, as asked "
        "(ZADAZOR_JUCE_UNPATCHED); missing:\n  ${unapplied_list}\n"
        "tests/hostile and tests/lv2 are left out.")
    add_subdirectory("${ZADAZOR_JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
    set(ZADAZOR_JUCE_PATCHED OFF)
else()
    include(PatchedJuce)
    set(ZADAZOR_JUCE_PATCHED ON)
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
