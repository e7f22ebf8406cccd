# Shared build rules of the project's targets.

# Adds each folder, given from the project's root, with its build output at the same place
# under the build folder. A folder that is missing or has no CMakeLists.txt fails the configure.
function(tickerlum_add_subdirectories)
    foreach(dir IN LISTS ARGN)
        add_subdirectory(${PROJECT_SOURCE_DIR}/${dir} ${PROJECT_BINARY_DIR}/${dir})
    endforeach()
endfunction()

# Our own code builds without warnings at these levels; with TICKERLUM_WERROR a warning fails
# the build.
function(tickerlum_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(TICKERLUM_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

function(tickerlum_apply_sanitizers)
    if(TICKERLUM_SANITIZE)
        string(REPLACE "," ";" kinds "${TICKERLUM_SANITIZE}")
        foreach(kind IN LISTS kinds)
            add_compile_options(-fsanitize=${kind})
            add_link_options(-fsanitize=${kind})
        endforeach()
        add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        # A sanitized build is for finding faults: -O1, which the sanitizers' own guides advise,
        # and line tables only (-g1), all a report's stack needs. Placed after the build type's
        # -O2 -g, they win; they cut the compile time of such a build by a third or more.
        add_compile_options(-O1 -g1)
    endif()
endfunction()

# tickerlum_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [ENVIRONMENT <VAR=value...>])
# One test program per module; every test case shows up in ctest on its own.
function(tickerlum_add_gtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
    tickerlum_warnings(${name})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 30
        PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENVIRONMENT}" TIMEOUT 120)
endfunction()
