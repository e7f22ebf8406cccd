# The display device's firmware, cross-built with avr-g++ as a project of its own
# (firmware/CMakeLists.txt, cmake/AvrToolchain.cmake) into build/firmware/: tickerlum-display.elf
# and .hex for the 128 x 64 panel, tickerlum-display-128x32.elf and .hex. Target `firmware`.
# On by default where avr-g++ is found; off otherwise, so that a build with the run packages
# alone still works (the target `firmware` then builds nothing).
find_program(TICKERLUM_AVR_GXX avr-g++)
if(TICKERLUM_AVR_GXX)
    set(default ON)
else()
    set(default OFF)
endif()
option(TICKERLUM_FIRMWARE "Build the display device's firmware (needs avr-g++, avr-libc)" ${default})

set(TICKERLUM_FIRMWARE_DIR ${PROJECT_BINARY_DIR}/firmware)
set(TICKERLUM_FIRMWARE_IMAGES)
if(NOT TICKERLUM_FIRMWARE)
    add_custom_target(firmware COMMENT "The firmware is not built here (TICKERLUM_FIRMWARE=OFF)")
    return()
endif()
if(NOT TICKERLUM_AVR_GXX)
    message(FATAL_ERROR "TICKERLUM_FIRMWARE needs avr-g++ (Debian: gcc-avr, avr-libc, binutils-avr)")
endif()

foreach(image IN ITEMS tickerlum-display tickerlum-display-128x32)
    list(APPEND TICKERLUM_FIRMWARE_IMAGES ${TICKERLUM_FIRMWARE_DIR}/${image}.hex)
    list(APPEND firmware_files ${TICKERLUM_FIRMWARE_DIR}/${image}.elf
        ${TICKERLUM_FIRMWARE_DIR}/${image}.hex)
endforeach()

include(ExternalProject)
# Always handed to its own build, which knows what changed; the build prints avr-size's
# figures for both images and fails when one overruns the budgets.
ExternalProject_Add(firmware
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/firmware
    PREFIX ${TICKERLUM_FIRMWARE_DIR}/external
    BINARY_DIR ${TICKERLUM_FIRMWARE_DIR}/avr
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/AvrToolchain.cmake
        -DCMAKE_BUILD_TYPE=MinSizeRel
        -DTICKERLUM_VERSION=${PROJECT_VERSION}
        -DTICKERLUM_WERROR=${TICKERLUM_WERROR}
        -DTICKERLUM_FIRMWARE_OUTPUT_DIR=${TICKERLUM_FIRMWARE_DIR}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${firmware_files}
    USES_TERMINAL_BUILD ON
    INSTALL_COMMAND "")

# Where the emulated board is built too, the build also measures the firmware's third budget:
# for each image, the longest time from a band frame's tail byte to its answer, in emulated
# cycles, over the check's scripted frames (tickerlum-board-latency prints it and fails above its
# budget). Measured again when the image or the check changes; the board stage runs it as well.
if(TARGET tickerlum-board-latency)
    set(latency_stamps)
    foreach(image IN ITEMS tickerlum-display:64 tickerlum-display-128x32:32)
        string(REPLACE ":" ";" image ${image})
        list(GET image 0 name)
        list(GET image 1 rows)
        set(stamp ${TICKERLUM_FIRMWARE_DIR}/${name}.answer-time-checked)
        add_custom_command(OUTPUT ${stamp}
            COMMAND tickerlum-board-latency --firmware ${TICKERLUM_FIRMWARE_DIR}/${name}.elf
                --rows ${rows}
            COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
            DEPENDS tickerlum-board-latency ${TICKERLUM_FIRMWARE_DIR}/${name}.elf
            COMMENT "The answer time of ${name} on the emulated board")
        list(APPEND latency_stamps ${stamp})
    endforeach()
    add_custom_target(firmware-answer-time ALL DEPENDS ${latency_stamps})
    add_dependencies(firmware-answer-time firmware)
endif()
