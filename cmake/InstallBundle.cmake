# `cmake --install <build> --prefix ~ --component user` puts the bundles where Linux hosts look
# for the user's plug-ins: ~/.vst3 and ~/.lv2.
function(zadazor_install_vst3_bundle target)
    install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:${target}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION .vst3
        USE_SOURCE_PERMISSIONS
        COMPONENT user)

    if(TARGET ${target}_LV2)
        install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:${target}_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
            DESTINATION .lv2
            USE_SOURCE_PERMISSIONS
            COMPONENT user)
    endif()
endfunction()
