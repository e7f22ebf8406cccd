# Prints avr-size's figures for an ELF and fails when it overruns the budgets: flash is what the
# image writes to it (.text and .data's initial values), static RAM is .data and .bss (.noinit
# included, which avr-size counts with .bss).
#   cmake -DSIZE=avr-size -DELF=x.elf -DFLASH_BUDGET=16384 -DRAM_BUDGET=1024 -P CheckSize.cmake
execute_process(COMMAND ${SIZE} --format=berkeley ${ELF}
    OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SIZE} failed on ${ELF}")
endif()
string(REGEX MATCH "\n[ \t]*([0-9]+)[ \t]+([0-9]+)[ \t]+([0-9]+)" row "${table}")
if(NOT row)
    message(FATAL_ERROR "cannot read ${SIZE}'s figures:\n${table}")
endif()
math(EXPR flash "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2}")
math(EXPR ram "${CMAKE_MATCH_2} + ${CMAKE_MATCH_3}")
get_filename_component(name ${ELF} NAME)
message("${table}${name}: flash ${flash} of ${FLASH_BUDGET} bytes, static RAM ${ram} of ${RAM_BUDGET} bytes")
if(flash GREATER FLASH_BUDGET OR ram GREATER RAM_BUDGET)
    message(FATAL_ERROR "${name} is over its budget")
endif()
