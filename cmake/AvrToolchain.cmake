# Cross build for the display device: the ATmega328P with Debian's avr-gcc, avr-libc and
# binutils-avr. Used by the firmware's own project (firmware/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR avr)

find_program(TICKERLUM_AVR_GCC avr-gcc REQUIRED)
find_program(TICKERLUM_AVR_GXX avr-g++ REQUIRED)
set(CMAKE_C_COMPILER ${TICKERLUM_AVR_GCC})
set(CMAKE_CXX_COMPILER ${TICKERLUM_AVR_GXX})
# No operating system to link a test program for.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

find_program(CMAKE_OBJCOPY avr-objcopy REQUIRED)
find_program(TICKERLUM_AVR_SIZE avr-size REQUIRED)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
