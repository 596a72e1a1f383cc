# ZADAZOR_SANITIZER=address, thread or undefined builds the whole tree, JUCE included, instrumented.
# Undefined behaviour ends the program at its first report, so a test cannot pass over it; GCC
# leaves float-to-integer overflow out of "undefined" unless asked.
set(ZADAZOR_SANITIZER "" CACHE STRING "Sanitizer for the whole build: address, thread, undefined or empty")

if(ZADAZOR_SANITIZER STREQUAL "undefined")
    add_compile_options(-fsanitize=undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=undefined,float-cast-overflow)
elseif(ZADAZOR_SANITIZER)
    add_compile_options(-fsanitize=${ZADAZOR_SANITIZER} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ZADAZOR_SANITIZER})
endif()
