# simavr, the AVR emulator the display board's tests run the firmware on (Debian libsimavr-dev).
# Its pkg-config file wants libelf's, which nothing else here needs, so the header and the
# shared library are found directly. Sets TICKERLUM_HAVE_SIMAVR and the target Simavr::simavr.
find_path(SIMAVR_INCLUDE_DIR sim_avr.h PATH_SUFFIXES simavr)
find_library(SIMAVR_LIBRARY simavr)
if(SIMAVR_INCLUDE_DIR AND SIMAVR_LIBRARY)
    set(TICKERLUM_HAVE_SIMAVR ON)
    add_library(Simavr::simavr UNKNOWN IMPORTED)
    # A system include: simavr's C headers are not held to our warnings.
    set_target_properties(Simavr::simavr PROPERTIES
        IMPORTED_LOCATION ${SIMAVR_LIBRARY}
        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${SIMAVR_INCLUDE_DIR}
        INTERFACE_INCLUDE_DIRECTORIES ${SIMAVR_INCLUDE_DIR})
else()
    set(TICKERLUM_HAVE_SIMAVR OFF)
    message(STATUS "simavr not found (libsimavr-dev): the emulated board and its tests are left out")
endif()
