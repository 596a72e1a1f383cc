# Debian's JUCE 7.0.5 carries faults that a hostile host or a corrupted project can reach (see
# cmake/juce-patches: each patch says what it fixes and which JUCE release fixed it upstream).
# Its JUCEConfig.cmake adds the modules from their installed folder, which cannot be patched, so
# this file copies the modules into the build tree, applies the patches there, and adds the
# modules from the copy with Debian's own CMake helpers and prebuilt juceaide.
#
# The copy lives at the same place below the source folder in every build tree named alike
# (build/ locally and in CI's fresh clone), so ccache, whose base directory is the source folder,
# still finds the JUCE objects built in another checkout.

set(zadazor_juce_patches_dir "${CMAKE_CURRENT_LIST_DIR}/juce-patches")

# The release the patch series was made and checked against: another one would take patches
# written for other code, or leave out fixes it still needs.
set(zadazor_juce_patched_version 7.0.5)

if(NOT JUCE_DIR)
    file(GLOB juce_config_dirs LIST_DIRECTORIES true /usr/lib/*-linux-gnu/cmake/JUCE-* /usr/lib/cmake/JUCE-*)

    if(NOT juce_config_dirs)
        message(FATAL_ERROR "JUCE's CMake files were not found; install juce-modules-source")
    endif()

    # The series' own release where several are installed, else the newest, which the check
    # below refuses.
    list(SORT juce_config_dirs COMPARE NATURAL ORDER DESCENDING)
    list(GET juce_config_dirs 0 juce_config_dir)
    foreach(dir IN LISTS juce_config_dirs)
        if(dir MATCHES "/JUCE-${zadazor_juce_patched_version}$")
            set(juce_config_dir "${dir}")
        endif()
    endforeach()
    set(JUCE_DIR "${juce_config_dir}" CACHE PATH "Folder of JUCEConfig.cmake")
endif()

# The installed modules folder and juceaide, as Debian's JUCEConfig.cmake names them.
file(STRINGS "${JUCE_DIR}/JUCEConfig.cmake" juce_modules_line REGEX "set\\(JUCE_MODULES_DIR \"")
string(REGEX REPLACE ".*JUCE_MODULES_DIR \"([^\"]+)\".*" "\\1" zadazor_installed_juce_modules "${juce_modules_line}")
file(STRINGS "${JUCE_DIR}/JUCEConfig.cmake" juceaide_line REGEX "IMPORTED_LOCATION \"[^\"]*juceaide\"")
string(REGEX REPLACE ".*IMPORTED_LOCATION \"([^\"]+)\".*" "\\1" zadazor_juceaide "${juceaide_line}")

if(NOT IS_DIRECTORY "${zadazor_installed_juce_modules}" OR NOT EXISTS "${zadazor_juceaide}")
    message(FATAL_ERROR "JUCEConfig.cmake in ${JUCE_DIR} names no modules folder or juceaide")
endif()

# The modules' own version macros, which are what gets compiled.
file(STRINGS "${zadazor_installed_juce_modules}/juce_core/system/juce_StandardHeader.h" juce_version_lines
    REGEX "#define JUCE_(MAJOR_VERSION|MINOR_VERSION|BUILDNUMBER)[ ]")
string(REGEX REPLACE ".*JUCE_MAJOR_VERSION[ ]+([0-9]+).*" "\\1" juce_major "${juce_version_lines}")
string(REGEX REPLACE ".*JUCE_MINOR_VERSION[ ]+([0-9]+).*" "\\1" juce_minor "${juce_version_lines}")
string(REGEX REPLACE ".*JUCE_BUILDNUMBER[ ]+([0-9]+).*" "\\1" juce_build "${juce_version_lines}")
set(zadazor_installed_juce_version "${juce_major}.${juce_minor}.${juce_build}")

if(NOT zadazor_installed_juce_version VERSION_EQUAL zadazor_juce_patched_version)
    message(FATAL_ERROR
        "The JUCE in ${zadazor_installed_juce_modules} is ${zadazor_installed_juce_version}, but the patches "
        "in cmake/juce-patches are made for JUCE ${zadazor_juce_patched_version} (Debian 12's "
        "juce-modules-source). Install that, point JUCE_DIR at its CMake files, or build against a JUCE "
        "checkout without the patches: -DZADAZOR_JUCE_SOURCE_DIR=<checkout> -DZADAZOR_JUCE_UNPATCHED=ON.")
endif()

file(GLOB zadazor_juce_patches CONFIGURE_DEPENDS "${zadazor_juce_patches_dir}/*.patch")
list(SORT zadazor_juce_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zadazor_juce_patches})

# The copy is made again only when the patches or the installed JUCE change; an unchanged copy
# keeps its files' times, so nothing is rebuilt.
set(zadazor_patched_juce_modules "${CMAKE_BINARY_DIR}/juce-patched/modules")
set(recipe "${zadazor_installed_juce_modules}")
file(GLOB_RECURSE installed_files "${zadazor_installed_juce_modules}/*")
list(LENGTH installed_files installed_count)
file(TIMESTAMP "${zadazor_installed_juce_modules}/juce_core/juce_core.h" installed_time UTC)
string(APPEND recipe " ${installed_count} ${installed_time}")
foreach(patch IN LISTS zadazor_juce_patches)
    file(SHA256 "${patch}" patch_hash)
    string(APPEND recipe " ${patch_hash}")
endforeach()

set(stamp "${CMAKE_BINARY_DIR}/juce-patched/recipe")
set(previous_recipe "")
if(EXISTS "${stamp}")
    file(READ "${stamp}" previous_recipe)
endif()

if(NOT previous_recipe STREQUAL recipe)
    find_program(ZADAZOR_PATCH patch REQUIRED)
    message(STATUS "Copying JUCE's modules to ${zadazor_patched_juce_modules} and patching them")
    file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce-patched")
    file(COPY "${zadazor_installed_juce_modules}/" DESTINATION "${zadazor_patched_juce_modules}")

    foreach(patch IN LISTS zadazor_juce_patches)
        execute_process(
            COMMAND "${ZADAZOR_PATCH}" -p1 --forward --batch --quiet -d "${zadazor_patched_juce_modules}" -i "${patch}"
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)

        if(NOT patch_result EQUAL 0)
            file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce-patched")
            message(FATAL_ERROR "${patch} does not apply to ${zadazor_installed_juce_modules}:\n${patch_output}")
        endif()
    endforeach()

    file(WRITE "${stamp}" "${recipe}")
endif()

include("${JUCE_DIR}/LV2_HELPER.cmake")

if(NOT TARGET juce::juceaide)
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${zadazor_juceaide}")
endif()

set(JUCE_MODULES_DIR "${zadazor_patched_juce_modules}" CACHE INTERNAL "The path to JUCE modules")

include("${JUCE_DIR}/JUCEModuleSupport.cmake")
include("${JUCE_DIR}/JUCEUtils.cmake")

file(GLOB juce_modules LIST_DIRECTORIES true RELATIVE "${zadazor_patched_juce_modules}" "${zadazor_patched_juce_modules}/juce_*")
foreach(module IN LISTS juce_modules)
    juce_add_module("${zadazor_patched_juce_modules}/${module}" ALIAS_NAMESPACE juce)
endforeach()
