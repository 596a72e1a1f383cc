# JUCE 7 gives applications a version resource but not plug-ins, and the one `juceaide rcfile`
# writes leaves the fixed product version at 0.0.0.0. Generate the resource from the plug-in
# target's own identity (company, product, description, version) so that a Windows build carries
# the same settings as every other build of this tree.
function(zadazor_rc_string out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\"\"" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(zadazor_add_windows_version_resource target)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
        return()
    endif()

    enable_language(RC)

    get_target_property(company ${target} JUCE_COMPANY_NAME)
    get_target_property(product ${target} JUCE_PRODUCT_NAME)
    get_target_property(description ${target} JUCE_DESCRIPTION)
    get_target_property(version ${target} JUCE_VERSION)

    # "1.0.0" becomes the four fields 1,0,0,0 of the fixed version.
    string(REPLACE "." ";" numeric_version "${version}")
    list(LENGTH numeric_version field_count)
    while(field_count LESS 4)
        list(APPEND numeric_version 0)
        math(EXPR field_count "${field_count} + 1")
    endwhile()
    string(REPLACE ";" "," numeric_version "${numeric_version}")

    foreach(text IN ITEMS company product description version)
        zadazor_rc_string(${text} "${${text}}")
    endforeach()

    get_target_property(generated_dir ${target} JUCE_GENERATED_SOURCES_DIRECTORY)
    set(rc_file "${generated_dir}/version_resource.rc")
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WindowsVersionResource.rc.in" "${rc_file}" @ONLY)

    target_sources(${target}_VST3 PRIVATE "${rc_file}")
endfunction()
