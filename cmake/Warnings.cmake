# Strict warnings for targets that hold only the project's own code. Targets that compile
# JUCE's module sources use juce::juce_recommended_warning_flags instead, which JUCE itself
# builds cleanly with.
function(zadazor_enable_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
            -Woverloaded-virtual -Wconversion -Wsign-conversion)
    endif()

    # JUCE's own headers are held to JUCE's warning flags, not these (JUCE 8.0.12's UMP helpers
    # narrow an integer). A folder named both ways is searched as a system folder.
    if(JUCE_MODULES_DIR)
        target_include_directories(${target} SYSTEM PRIVATE "${JUCE_MODULES_DIR}")
    endif()
endfunction()

# GCC 12 reports a false -Wdangling-pointer inside JUCE's ListenerList wherever it is
# instantiated; it says nothing about this project's code.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-Wno-dangling-pointer ZADAZOR_HAS_NO_DANGLING_POINTER)

function(zadazor_quiet_juce_false_positives target)
    if(ZADAZOR_HAS_NO_DANGLING_POINTER)
        target_compile_options(${target} PRIVATE -Wno-dangling-pointer)
    endif()
endfunction()
