# What `cmake --install` puts where: the program and its two simulators, what the desktop
# needs to list the program in its menu with its icon, examples for starting it at login, and the
# display device's firmware images where they are built.
include(GNUInstallDirs)

foreach(program IN ITEMS tickerlum tickerlum-quotesim tickerlum-devsim)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

if(TARGET tickerlum)
    set(TICKERLUM_APP_ID io.github.tickerlum.Tickerlum)
    install(FILES ${PROJECT_SOURCE_DIR}/data/${TICKERLUM_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/data/${TICKERLUM_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tickerlum RENAME copyright)
    # Two ways to bring the display up at login, for the user to copy: an XDG autostart entry
    # and a systemd user unit.
    install(FILES ${PROJECT_SOURCE_DIR}/data/examples/tickerlum-autostart.desktop
                  ${PROJECT_SOURCE_DIR}/data/examples/tickerlum.service
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tickerlum/examples)

    # The changelog a Debian package carries, compressed without a time stamp as Debian wants.
    set(changelog ${PROJECT_BINARY_DIR}/doc/changelog)
    configure_file(${PROJECT_SOURCE_DIR}/data/changelog.in ${changelog} @ONLY)
    add_custom_command(OUTPUT ${changelog}.gz
        COMMAND gzip -9nkf ${changelog}
        DEPENDS ${changelog}
        VERBATIM)
    add_custom_target(changelog ALL DEPENDS ${changelog}.gz)
    install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tickerlum)
endif()

# The display device's firmware images (cmake/Firmware.cmake), for users who only flash them:
# Intel HEX text, the same on every host architecture, so under share/.
if(TICKERLUM_FIRMWARE_IMAGES)
    install(FILES ${TICKERLUM_FIRMWARE_IMAGES}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tickerlum/firmware)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ManPages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
