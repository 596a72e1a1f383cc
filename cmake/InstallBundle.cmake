# `cmake --install <build> --prefix ~` puts the bundle where Linux VST3 hosts look for the
# user's plug-ins: ~/.vst3.
function(zadazor_install_vst3_bundle target)
    install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:${target}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION .vst3
        USE_SOURCE_PERMISSIONS)
endfunction()
