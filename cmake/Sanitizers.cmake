# ZADAZOR_SANITIZER=address or thread builds the whole tree, JUCE included, instrumented.
set(ZADAZOR_SANITIZER "" CACHE STRING "Sanitizer for the whole build: address, thread or empty")

if(ZADAZOR_SANITIZER)
    add_compile_options(-fsanitize=${ZADAZOR_SANITIZER} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ZADAZOR_SANITIZER})
endif()
