# The VST3 and LV2 modules export their entry points and nothing else. Two builds of this plug-in (or another
# plug-in that links the same library code) loaded into one host process must never bind to each
# other's functions, which ELF's default global symbol resolution would otherwise allow.
# On Windows only the entry points JUCE marks for export leave the DLL already.
function(zadazor_export_only_entry_points target)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        set(formats VST3 LV2)
        set(maps LinuxModuleExports.map LinuxLv2Exports.map)
        foreach(format map IN ZIP_LISTS formats maps)
            if(TARGET ${target}_${format})
                set(map "${PROJECT_SOURCE_DIR}/cmake/${map}")
                target_link_options(${target}_${format} PRIVATE "-Wl,--version-script=${map}")
                set_property(TARGET ${target}_${format} APPEND PROPERTY LINK_DEPENDS "${map}")
            endif()
        endforeach()
    endif()
endfunction()

# The project's own static libraries keep their symbols out of any module's dynamic table too.
function(zadazor_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()
