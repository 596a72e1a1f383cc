# The plug-in's own sources compiled once more, against the host-side JUCE build
# (zadazor_juce_host), so that an executable can run the plug-in in-process and also host VST3
# bundles. The plug-in target's shared code carries a JUCE build of its own, and two JUCE builds
# cannot live in one executable. The sources are taken from the plug-in target itself, so a file
# added there is picked up here too; include this file after plugin/ and editor/ are added.
function(zadazor_add_plugin_hosted_library name)
    get_target_property(plugin_sources ZadazorKeep SOURCES)

    set(own_sources)
    foreach(source IN LISTS plugin_sources)
        foreach(folder IN ITEMS plugin editor)
            string(FIND "${source}" "${PROJECT_SOURCE_DIR}/${folder}/" position)
            if(position EQUAL 0)
                list(APPEND own_sources "${source}")
            endif()
        endforeach()
    endforeach()

    add_library(${name} STATIC ${own_sources})
    target_link_libraries(${name} PUBLIC zadazor_juce_host zadazor_engine)
    zadazor_quiet_juce_false_positives(${name})
endfunction()
