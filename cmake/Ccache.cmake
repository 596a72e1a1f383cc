# Repeated builds of the JUCE modules dominate build time; ccache makes them cheap.
# The settings below let a build in another folder (CI's fresh clone) hit the same cache.
find_program(ZADAZOR_CCACHE ccache)

if(ZADAZOR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(launcher
        "${CMAKE_COMMAND}" -E env
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        "CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_NOHASHDIR=1"
        "${ZADAZOR_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
