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
