# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the posix-threads flavour, which
# std::thread needs). Use with `cmake --toolchain cmake/toolchains/x86_64-w64-mingw32.cmake`.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Libraries built for MinGW by tools/windows/build-libs.sh live in their own prefix; a build
# names it with ZADAZOR_MINGW_PREFIX (cache variable or environment).
if(NOT DEFINED ZADAZOR_MINGW_PREFIX AND DEFINED ENV{ZADAZOR_MINGW_PREFIX})
    set(ZADAZOR_MINGW_PREFIX "$ENV{ZADAZOR_MINGW_PREFIX}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple} ${ZADAZOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A host loads the module on a bare Windows: it may import nothing but Windows' own DLLs, so
# the C++ runtime, libgcc and winpthreads go inside it.
set(static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${static_runtime}")

# A release module leaves out the symbol table, as a Visual C++ build keeps its symbols in a PDB.
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")

# JUCE's CMake files and juceaide come from Debian's native package (cmake/PatchedJuce.cmake).
