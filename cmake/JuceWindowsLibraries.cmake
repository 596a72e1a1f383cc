# Debian's JUCE leaves zlib, libpng and libjpeg to the system. For a Windows build they are
# static MinGW libraries (tools/windows/build-libs.sh), so the module carries them inside.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows" OR ZADAZOR_JUCE_SOURCE_DIR)
    return()
endif()

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

target_link_libraries(juce_core INTERFACE ZLIB::ZLIB)
target_link_libraries(juce_graphics INTERFACE PNG::PNG JPEG::JPEG)
