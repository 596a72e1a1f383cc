# JUCE 7 gives applications a version resource but not plug-ins. Generate one from the
# plug-in target's own identity (company, product, description, version) so that a Windows
# build carries the same settings as every other build of this tree.
function(zadazor_add_windows_version_resource target)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
        return()
    endif()

    enable_language(RC)
    get_target_property(generated_dir ${target} JUCE_GENERATED_SOURCES_DIRECTORY)
    set(rc_file "${generated_dir}/version_resource.rc")

    add_custom_command(OUTPUT "${rc_file}"
        COMMAND juce::juceaide rcfile "$<TARGET_PROPERTY:${target},JUCE_INFO_FILE>" "${rc_file}"
        VERBATIM)

    target_sources(${target}_VST3 PRIVATE "${rc_file}")
endfunction()
