# The release files (tools/package.sh makes them): on Linux a Debian package and a tarball, on
# Windows a tarball and the NSIS installer's script. Each CPack generator packs one install
# component (PackagingPerGenerator.cmake picks it); the `user` component is the demo's install
# into ~/.vst3 and ~/.lv2 (InstallBundle.cmake).
set(ZADAZOR_PACKAGE_NAME "zadazor-keep-7a1e93b2")
set(ZADAZOR_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(ZADAZOR_PLATFORM "windows-x64")
else()
    set(ZADAZOR_PLATFORM "linux-x86_64")
endif()

set(vst3_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:ZadazorKeep_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(lv2_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:ZadazorKeep_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")

# The modules are packed without their symbol tables, as Debian asks of every shared object.
find_program(ZADAZOR_STRIP NAMES "${CMAKE_STRIP}" strip)

function(zadazor_install_stripped_bundles vst3_destination lv2_destination component)
    install(DIRECTORY "${vst3_bundle}" DESTINATION "${vst3_destination}" USE_SOURCE_PERMISSIONS COMPONENT ${component})
    set(modules "${vst3_destination}/${ZADAZOR_PRODUCT_NAME}.vst3/Contents/x86_64-linux/${ZADAZOR_PRODUCT_NAME}.so")

    if(TARGET ZadazorKeep_LV2)
        install(DIRECTORY "${lv2_bundle}" DESTINATION "${lv2_destination}" USE_SOURCE_PERMISSIONS COMPONENT ${component})
        list(APPEND modules "${lv2_destination}/${ZADAZOR_PRODUCT_NAME}.lv2/lib${ZADAZOR_PRODUCT_NAME}.so")
    endif()

    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        foreach(module IN LISTS modules)
            install(CODE "execute_process(COMMAND \"${ZADAZOR_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${module}\" COMMAND_ERROR_IS_FATAL ANY)"
                COMPONENT ${component})
        endforeach()
    endif()
endfunction()

# The tarball: the bundles at the top, with a text on where they go.
zadazor_install_stripped_bundles(. . tarball)

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    install(FILES "${ZADAZOR_PACKAGING_DIR}/INSTALL-windows.txt" DESTINATION . RENAME INSTALL.txt COMPONENT tarball)

    set(ZADAZOR_INSTALLER_FILE "${ZADAZOR_PACKAGE_NAME}-${PROJECT_VERSION}-${ZADAZOR_PLATFORM}-setup.exe")
    # The bundle's path is known only when the build is generated.
    set(ZADAZOR_WINDOWS_BUNDLE "${vst3_bundle}")
    configure_file("${ZADAZOR_PACKAGING_DIR}/installer.nsi.in" "${CMAKE_BINARY_DIR}/installer.nsi.in" @ONLY)
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/installer.nsi" INPUT "${CMAKE_BINARY_DIR}/installer.nsi.in")
else()
    install(FILES "${ZADAZOR_PACKAGING_DIR}/INSTALL-linux.txt" DESTINATION . RENAME INSTALL.txt COMPONENT tarball)

    # The Debian package: the bundles where Linux hosts look for the system's plug-ins, the
    # renderer with its manual page, and the documents Debian asks of every package.
    zadazor_install_stripped_bundles(lib/vst3 lib/lv2 deb)

    if(TARGET zadazor-render)
        install(TARGETS zadazor-render RUNTIME DESTINATION bin COMPONENT deb)
    endif()

    find_program(ZADAZOR_GZIP gzip REQUIRED)
    foreach(document zadazor-render.1 changelog)
        add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/packaging/${document}.gz"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/packaging"
            COMMAND "${ZADAZOR_GZIP}" -9 -n -c "${ZADAZOR_PACKAGING_DIR}/${document}" > "${CMAKE_BINARY_DIR}/packaging/${document}.gz"
            DEPENDS "${ZADAZOR_PACKAGING_DIR}/${document}"
            VERBATIM)
    endforeach()
    add_custom_target(zadazor-package-documents ALL
        DEPENDS "${CMAKE_BINARY_DIR}/packaging/zadazor-render.1.gz" "${CMAKE_BINARY_DIR}/packaging/changelog.gz")

    install(FILES "${CMAKE_BINARY_DIR}/packaging/zadazor-render.1.gz" DESTINATION share/man/man1 COMPONENT deb)
    install(FILES "${ZADAZOR_PACKAGING_DIR}/copyright" "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
        DESTINATION "share/doc/${ZADAZOR_PACKAGE_NAME}" COMPONENT deb)
endif()

set(CPACK_PACKAGE_NAME "${ZADAZOR_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "${ZADAZOR_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spectral freeze audio effect (VST3 and LV2 plug-ins)")
set(CPACK_PACKAGE_FILE_NAME "${ZADAZOR_PACKAGE_NAME}-${PROJECT_VERSION}-${ZADAZOR_PLATFORM}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackagingPerGenerator.cmake")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZADAZOR_COMPANY_NAME} <packages@zuridaz.com>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary above this text.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${ZADAZOR_PRODUCT_NAME} captures one stereo spectral frame and holds it
for as long as its freeze switch stays on, transposed by up to 12 semitones
and blurred, mixed with the dry input.

This package installs the VST3 plug-in into /usr/lib/vst3, the LV2 plug-in
into /usr/lib/lv2, and zadazor-render, which renders an audio file through
the plug-in without a host.")

include(CPack)
