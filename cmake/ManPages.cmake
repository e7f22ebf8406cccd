# Man pages of the three programs, made by help2man from their --help and --version at build
# time, compressed as Debian wants them and installed into man1. Without help2man the build goes
# on without them: scripts/run does not need them, and the package stage checks they are in the
# package.
include(GNUInstallDirs)

find_program(TICKERLUM_HELP2MAN help2man)
if(NOT TICKERLUM_HELP2MAN)
    message(STATUS "help2man not found: no man pages")
    return()
endif()

set(TICKERLUM_MAN_NAME_tickerlum "show stock quotes on a serial display device")
set(TICKERLUM_MAN_NAME_tickerlum-quotesim "a local quote service for trying Tickerlum")
set(TICKERLUM_MAN_NAME_tickerlum-devsim "the Tickerlum display device on a pseudo-terminal")

set(pages)
foreach(program IN ITEMS tickerlum tickerlum-quotesim tickerlum-devsim)
    if(NOT TARGET ${program})
        continue()
    endif()
    set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
        COMMAND ${TICKERLUM_HELP2MAN} --no-info --section=1
                "--name=${TICKERLUM_MAN_NAME_${program}}" --output=${page} $<TARGET_FILE:${program}>
        COMMAND gzip -9nf ${page}
        DEPENDS ${program}
        COMMENT "Man page of ${program}"
        VERBATIM)
    list(APPEND pages ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(man-pages ALL DEPENDS ${pages})
