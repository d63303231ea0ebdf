# Runs clang-tidy (the checks of .clang-tidy) over every source of src/, in parallel, against a
# clang build's compile database. Run as
#   cmake -DZELVARIN_ROOT=<source tree> -DZELVARIN_BUILD=<clang build folder>
#         -DZELVARIN_RUN_TIDY=<run-clang-tidy> -DZELVARIN_TIDY=<clang-tidy> -DZELVARIN_JOBS=<n>
#         -P CheckTidy.cmake
# Every finding is an error (.clang-tidy sets WarningsAsErrors), printed as FILE:LINE:COLUMN,
# and the run fails if there is one.
foreach(variable ZELVARIN_ROOT ZELVARIN_BUILD ZELVARIN_RUN_TIDY ZELVARIN_TIDY ZELVARIN_JOBS)
  if(NOT ${variable})
    message(FATAL_ERROR "CheckTidy.cmake needs -D${variable}=...")
  endif()
endforeach()
if(NOT EXISTS ${ZELVARIN_BUILD}/compile_commands.json)
  message(FATAL_ERROR "no compile database in ${ZELVARIN_BUILD}: configure it with cmake first")
endif()

file(GLOB_RECURSE sources RELATIVE ${ZELVARIN_ROOT} ${ZELVARIN_ROOT}/src/*.cpp)
list(LENGTH sources count)
# run-clang-tidy takes each argument as a pattern for the database's file names: anchored whole
# paths, with the dots taken literally.
set(patterns "")
foreach(source IN LISTS sources)
  string(REPLACE "." "\\." pattern "${ZELVARIN_ROOT}/${source}")
  list(APPEND patterns "^${pattern}$")
endforeach()

message(STATUS "clang-tidy: ${count} sources of src/ with ${ZELVARIN_JOBS} jobs")
execute_process(COMMAND ${ZELVARIN_RUN_TIDY} -clang-tidy-binary ${ZELVARIN_TIDY}
                        -p ${ZELVARIN_BUILD} -j ${ZELVARIN_JOBS} -quiet ${patterns}
                WORKING_DIRECTORY ${ZELVARIN_ROOT} RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
# run-clang-tidy always asks for colours; the log gets the findings without them, and without
# the per-file command lines and counts.
string(ASCII 27 escape)
string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" output "${output}")
string(REGEX REPLACE "[^\n]*clang-tidy[^\n]* -p=[^\n]*\n" "" output "${output}")
string(REGEX REPLACE "[0-9]+ warnings? generated\\.\n" "" output "${output}")
string(STRIP "${output}" output)
if(output)
  message("${output}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "clang-tidy found faults (above); mend them, or see .clang-tidy")
endif()
