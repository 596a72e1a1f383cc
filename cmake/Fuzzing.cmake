# ZADAZOR_FUZZ builds the whole tree, the plug-in's module and JUCE inside it included, with
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage instrumentation, and adds
# the state fuzzer (tests/fuzz). It needs clang; the normal build does not.
option(ZADAZOR_FUZZ "Build the sanitized module and the libFuzzer targets (clang only)" OFF)

if(NOT ZADAZOR_FUZZ)
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZADAZOR_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14")
endif()

if(ZADAZOR_SANITIZER)
    message(FATAL_ERROR "ZADAZOR_FUZZ brings its own sanitizers; leave ZADAZOR_SANITIZER empty")
endif()

# Every undefined-behaviour report ends the run like a crash, so libFuzzer keeps the input.
add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all
    -fno-omit-frame-pointer -g)
# lld links the instrumented module in seconds where GNU ld takes minutes.
add_link_options(-fsanitize=address,undefined -fuse-ld=lld-14)

# The module takes the sanitizer and coverage runtimes from the executable that loads it, so its
# link has to leave those symbols open, which JUCE's -Wl,--no-undefined forbids.
function(zadazor_allow_sanitizer_runtime_from_host target)
    get_target_property(options ${target} LINK_OPTIONS)
    list(REMOVE_ITEM options -Wl,--no-undefined)
    set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options}")
endfunction()
