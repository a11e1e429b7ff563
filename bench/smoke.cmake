# Smoke run of one benchmark: PROGRAM runs with "--smoke" and must end with
# code 0 and print a line for every name in FIGURES. A program that cannot
# run here (its peers are missing) ends with code 2; the run is then skipped.
execute_process(COMMAND ${PROGRAM} --smoke
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 280)
message("${out}")
if(result EQUAL 2)
    message("${err}")
    message("BENCH SKIPPED")
    return()
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ended with ${result}\n${err}")
endif()
foreach(figure IN LISTS FIGURES)
    string(REGEX MATCH "${figure}[^\n]*[0-9]" line "${out}")
    if(NOT line)
        message(FATAL_ERROR "${PROGRAM} printed no figure \"${figure}\"\n${err}")
    endif()
endforeach()
