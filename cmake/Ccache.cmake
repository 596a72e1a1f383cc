# Repeated builds of the JUCE modules dominate build time; ccache makes them cheap.
# The settings below let a build in another folder (CI's fresh clone) hit the same cache.
# The launcher is one small script rather than a `cmake -E env ...` command line: JUCE 8 hands
# the launcher on to the separate build of its juceaide tool as a single argument, which a
# command line of several words does not survive.
find_program(ZADAZOR_CCACHE ccache)

if(ZADAZOR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    if(CMAKE_HOST_UNIX)
        set(launcher "${CMAKE_BINARY_DIR}/ccache-launcher")
        file(CONFIGURE OUTPUT "${launcher}" @ONLY CONTENT [[
#!/bin/sh
export CCACHE_BASEDIR="@CMAKE_SOURCE_DIR@"
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_NOHASHDIR=1
exec "@ZADAZOR_CCACHE@" "$@"
]])
        file(CHMOD "${launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                             WORLD_READ WORLD_EXECUTE)
    else()
        set(launcher
            "${CMAKE_COMMAND}" -E env
            "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
            "CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime"
            "CCACHE_NOHASHDIR=1"
            "${ZADAZOR_CCACHE}")
    endif()

    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
