# simavr, the AVR emulator the display board's tests run the firmware on (Debian libsimavr-dev).
# Its pkg-config file wants libelf's, which nothing else here needs, so the header and the
# shared library are found directly. TICKERLUM_BOARD (on where simavr is found) builds the
# emulated board and its tests with the target Simavr::simavr.
find_path(SIMAVR_INCLUDE_DIR sim_avr.h PATH_SUFFIXES simavr)
find_library(SIMAVR_LIBRARY simavr)
if(SIMAVR_INCLUDE_DIR AND SIMAVR_LIBRARY)
    set(default ON)
else()
    set(default OFF)
    message(STATUS "simavr not found (libsimavr-dev): the emulated board and its tests are left out")
endif()
option(TICKERLUM_BOARD "Build the emulated display board and its tests (needs libsimavr-dev)"
    ${default})
if(NOT TICKERLUM_BOARD)
    return()
endif()
if(NOT (SIMAVR_INCLUDE_DIR AND SIMAVR_LIBRARY))
    message(FATAL_ERROR "TICKERLUM_BOARD needs simavr (Debian: libsimavr-dev)")
endif()
add_library(Simavr::simavr UNKNOWN IMPORTED)
# A system include: simavr's C headers are not held to our warnings.
set_target_properties(Simavr::simavr PROPERTIES
    IMPORTED_LOCATION ${SIMAVR_LIBRARY}
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${SIMAVR_INCLUDE_DIR}
    INTERFACE_INCLUDE_DIRECTORIES ${SIMAVR_INCLUDE_DIR})
